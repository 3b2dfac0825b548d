#pragma once

#include "platform/core/Rgba.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class Material;

// The procedural sky behind a scene, drawn from a material with the "Sky" shader, so a level
// picks its sky as it picks any material. Its settings, all optional:
//   color           zenith
//   "_HorizonColor" at the horizon, also the default fog colour
//   "_GroundColor"  below the horizon
//   "_Exponent"     how fast the zenith colour takes over above the horizon (default 0.6)
//   "_SunSize"      radius of the sun's disc in radians (default 0.05; 0 hides it)
//   "_Clouds"       cloud cover 0..1, "_CloudColor"
//   "_Stars"        star density 0..1
//   "_Aurora"       strength of the polar lights 0..1, "_AuroraColor"
struct SkyLook {
    Rgba zenith{0.25f, 0.55f, 0.95f};
    Rgba horizon{0.78f, 0.9f, 1.0f};
    Rgba ground{0.85f, 0.9f, 0.96f};
    float exponent = 0.6f;
    float sunSize = 0.05f;
    float clouds = 0;
    Rgba cloudColor{1, 1, 1};
    float stars = 0;
    float aurora = 0;
    Rgba auroraColor{0.3f, 1.0f, 0.6f};

    // What of the sky is drawn at all; each has its own program, as a software rasteriser would
    // otherwise work out every part for every pixel and throw most of it away.
    enum Feature { kSun = 1, kClouds = 2, kStars = 4, kAurora = 8, kFeatureCombinations = 16 };
    [[nodiscard]] int Features() const;

    [[nodiscard]] static SkyLook From(const Material& material);
};

// GLSL of the sky pass: one triangle over the whole screen at the far plane, coloured by the
// direction through each pixel.
struct SkyShader {
    static const char* const kVertex;
    static const char* const kFragment;
    // The lines that turn on what `features` (of SkyLook::Feature) names.
    static std::string Defines(int features);
    // The tiling noise the clouds and polar lights are drawn from: `size` x `size` RGBA, the
    // value in every colour channel.
    static void CloudNoise(int size, std::vector<uint8_t>& rgba);
};

} // namespace Engine
