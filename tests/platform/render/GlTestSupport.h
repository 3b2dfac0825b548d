#pragma once

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// Where a world point lands on a picture from a camera at `eye` looking along +z, rows top first.
inline void Project(Vec3 point, Vec3 eye, float fieldOfView, int width, int height, int& x, int& y) {
    Vec3 p = point - eye;
    float t = std::tan(fieldOfView * 3.14159265f / 360.0f);
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    float nx = p.x / (p.z * t * aspect), ny = p.y / (p.z * t);
    x = static_cast<int>((nx + 1) * 0.5f * static_cast<float>(width));
    y = static_cast<int>((1 - ny) * 0.5f * static_cast<float>(height));
}

// Scenes built in code and photographed off screen. One hidden window serves a whole suite; a
// machine where no GL context opens at all skips, saying why.
class GlSceneTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Engine::WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        settings.hidden = true;
        window_ = Engine::Window::Open(settings, whyNot_);
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context: " << whyNot_;
        std::string error;
        ASSERT_TRUE(renderer().Attach(*window_, error)) << error;
        world.SetMeshesPictured(true); // it takes pictures, as the screenshot command does
    }
    void TearDown() override {
        if (window_) renderer().Detach();
    }

    Engine::GlRenderer& renderer() { return world.System<Engine::GlRenderer>(); }

    // A camera at `position` looking along +z.
    Engine::Camera& AddCamera(Vec3 position, float fieldOfView = 60) {
        Engine::Object& o = world.CreateObject("Main Camera");
        o.tag = "MainCamera";
        o.transform().SetPosition(position);
        auto& camera = o.AddComponent<Engine::Camera>();
        camera.fieldOfView = fieldOfView;
        return camera;
    }

    // A flat sky of one colour, so a pixel of sky has a known value.
    Engine::SceneEnvironment& AddSky(Rgba colour) {
        auto& env = world.CreateObject("Environment").AddComponent<Engine::SceneEnvironment>();
        auto sky = std::make_shared<Engine::Material>();
        sky->shader = "Sky";
        sky->color = colour;
        sky->SetColor("_HorizonColor", colour);
        sky->SetColor("_GroundColor", colour);
        sky->SetFloat("_SunSize", 0);
        env.skybox = sky;
        env.sunDirection = {0.2f, -1, 0.6f}; // from above and behind the camera
        return env;
    }

    static std::shared_ptr<Engine::Material> MaterialOf(Rgba colour, std::string shader = "Standard") {
        auto m = std::make_shared<Engine::Material>();
        m->shader = std::move(shader);
        m->color = colour;
        return m;
    }

    Engine::MeshRenderer& AddShape(const std::string& name, const char* shape, Vec3 position,
                                   std::shared_ptr<Engine::Material> material, Vec3 scale = Vec3::One()) {
        Engine::Object& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        o.transform().SetLocalScale(scale);
        o.AddComponent<Engine::MeshFilter>().mesh.name = shape;
        auto& r = o.AddComponent<Engine::MeshRenderer>();
        r.sharedMaterial = std::move(material);
        return r;
    }

    Engine::Bitmap Shoot(int width = 270, int height = 480) {
        Engine::Bitmap image;
        std::string error;
        EXPECT_TRUE(renderer().Capture(width, height, image, error)) << error;
        return image;
    }

    static float Channel(uint8_t v) { return static_cast<float>(v) / 255.0f; }

    Engine::World world;

private:
    static inline std::unique_ptr<Engine::Window> window_;
    static inline std::string whyNot_;
};
