#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/render/Material.h"

#include <memory>

namespace Engine {

// The scene's sky, sun, ambient light and fog, on one object of the scene. The sky is a material
// whose shader draws it procedurally ("Sky": `color` at the zenith, "_HorizonColor" and
// "_GroundColor" below). Code that sets the sky at scene creation reaches the environment through
// Of(), which adds one when the scene has none.
class SceneEnvironment : public Component {
public:
    std::shared_ptr<Material> skybox;
    Vec3 sunDirection{-0.3f, -1, 0.5f}; // the way the light travels
    Rgba sunColor{1, 0.96f, 0.9f};
    float sunIntensity = 1;
    Rgba ambientColor{0.45f, 0.5f, 0.6f};
    bool fog = false;
    Rgba fogColor{0.8f, 0.85f, 0.9f};
    float fogStart = 50; // world units from the camera
    float fogEnd = 300;

    static void Describe(FieldList<SceneEnvironment>& f) {
        f.Add("skybox", &SceneEnvironment::skybox)
            .Add("sunDirection", &SceneEnvironment::sunDirection)
            .Add("sunColor", &SceneEnvironment::sunColor)
            .Add("sunIntensity", &SceneEnvironment::sunIntensity)
            .Add("ambientColor", &SceneEnvironment::ambientColor)
            .Add("fog", &SceneEnvironment::fog)
            .Add("fogColor", &SceneEnvironment::fogColor)
            .Add("fogStart", &SceneEnvironment::fogStart)
            .Add("fogEnd", &SceneEnvironment::fogEnd);
    }

    // The loaded scene's environment, inactive objects included; null when there is none.
    [[nodiscard]] static SceneEnvironment* Find(const World& world);
    // The same, adding an "Environment" object with default settings when there is none.
    [[nodiscard]] static SceneEnvironment& Of(World& world);
};

} // namespace Engine
