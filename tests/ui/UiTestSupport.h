#pragma once

#include "core/AudioManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Pieces the interface tests share: the audio service with real sources, interface objects, and
// the world's trace read back as JSON lines.
namespace UiTest {

// The audio service with its three sources and the clips the interface plays.
inline Managers::AudioManager& MakeAudio(Engine::World& world) {
    Engine::Object& root = world.CreateObject("AudioManager");
    auto source = [&](const char* name) {
        return Engine::WeakRef(
            &world.CreateObject(name, &root.transform()).AddComponent<Engine::AudioSource>());
    };
    auto& audio = root.AddComponent<Managers::AudioManager>();
    audio.musicSource = source("Music");
    audio.sfxSource = source("Sfx");
    audio.extraSfxSource = source("Extra");
    audio.winMusic = Engine::ClipLibrary::Get("win");
    audio.failMusic = Engine::ClipLibrary::Get("fail");
    audio.buttonClickSfx = Engine::ClipLibrary::Get("click");
    audio.pellarinSfx = Engine::ClipLibrary::Get("splash");
    return audio;
}

inline Engine::Object& MakeCanvas(Engine::World& world) {
    Engine::Object& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::GraphicRaycaster>();
    return canvas;
}

// A child with a rectangle; `fill` stretches it over its parent.
inline Engine::Object& MakeRect(Engine::World& world, const char* name, Engine::Object& parent,
                                bool fill = false) {
    Engine::Object& o = world.CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<Engine::RectTransform>();
    if (fill) {
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
    }
    return o;
}

// A press and a release at `at` (screen pixels), one frame each.
inline void Tap(Engine::World& world, Vec2 at) {
    auto& input = world.System<Engine::Input>();
    input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::Down, at});
    world.Frame(1.0f / 60);
    input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::Up, at});
    world.Frame(1.0f / 60);
}

inline void Run(Engine::World& world, double seconds, float frame = 1.0f / 60) {
    for (int i = 0; i < static_cast<int>(seconds / frame + 0.5); ++i)
        world.Frame(frame);
}

// The world's trace in a file of its own; Take() reads what has been written so far.
class TraceTap {
public:
    explicit TraceTap(Engine::World& world) : world_(world) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        base_ = (std::filesystem::temp_directory_path() /
                 ("rimeway-ui-" + std::to_string(::getpid()) + "-" + name))
                    .string();
        Reopen();
    }
    ~TraceTap() {
        world_.trace().Close();
        for (int i = 0; i <= part_; ++i)
            std::filesystem::remove(base_ + "." + std::to_string(i));
    }
    TraceTap(const TraceTap&) = delete;
    TraceTap& operator=(const TraceTap&) = delete;

    // Every line so far of `kind` ("audio", "leaderboard", "haptic"...).
    std::vector<nlohmann::json> Take(const std::string& kind) {
        world_.trace().Close();
        std::ifstream in(base_ + "." + std::to_string(part_));
        for (std::string line; std::getline(in, line);)
            lines_.push_back(nlohmann::json::parse(line));
        ++part_;
        Reopen();
        std::vector<nlohmann::json> out;
        for (const auto& j : lines_)
            if (j["k"] == kind) out.push_back(j);
        return out;
    }
    // The calls of `kind`, in order.
    std::vector<std::string> Calls(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& j : Take(kind))
            out.push_back(j["call"].get<std::string>());
        return out;
    }

private:
    void Reopen() {
        std::string error;
        ASSERT_TRUE(world_.trace().Open(base_ + "." + std::to_string(part_), error)) << error;
        world_.trace().SetClock(&world_.time());
    }

    Engine::World& world_;
    std::string base_;
    int part_ = 0;
    std::vector<nlohmann::json> lines_;
};

} // namespace UiTest
