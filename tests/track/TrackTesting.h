#pragma once

#include "app/GameComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsComponents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace TrackTesting {

inline void RegisterEverything() {
    RegisterAllComponents(Engine::ComponentRegistry::Instance());
    Engine::RegisterPhysicsComponents(Engine::ComponentRegistry::Instance());
}

// The game's audio service as levels carry it, so the play functions have their sources.
inline void AddAudioManager(Engine::World& world) {
    Engine::Prefab audio;
    std::string error;
    ASSERT_TRUE(Engine::Prefab::Load("prefabs/AudioManager.json", audio, error)) << error;
    ASSERT_TRUE(Engine::SceneLoader::Instantiate(world, audio, nullptr, error)) << error;
}

// What a world reported in its trace: bus events and audio calls, in order, written as
// "event OnSpeedBoost [true]" or "audio PlayCollect".
class TraceLog {
public:
    struct Entry {
        int frame;
        double time; // game seconds
        std::string text;
    };

    explicit TraceLog(Engine::World& world) : world_(world) {
        path_ = ::testing::TempDir() + "track_trace_" + std::to_string(::getpid()) + ".jsonl";
        std::string error;
        EXPECT_TRUE(world_.trace().Open(path_, error)) << error;
    }
    ~TraceLog() {
        world_.trace().Close();
        std::remove(path_.c_str());
    }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Everything reported since the log began.
    const std::vector<Entry>& Entries() {
        world_.trace().Close();
        std::ifstream in(path_);
        for (std::string text; std::getline(in, text);) {
            Engine::Json j = Engine::Json::parse(text);
            std::string kind = j["k"];
            const char* key = kind == "event" ? "name" : kind == "audio" ? "call" : nullptr;
            if (!key) continue;
            std::string line = kind + " " + j[key].get<std::string>();
            if (!j["args"].empty()) line += " " + j["args"].dump();
            entries_.push_back({j["f"].get<int>(), j["t"].get<double>(), line});
        }
        in.close();
        std::string error;
        EXPECT_TRUE(world_.trace().Open(path_, error)) << error; // starts the file afresh
        return entries_;
    }
    // Forgets what was reported so far, such as a fixture's own set-up.
    void Clear() {
        Entries();
        entries_.clear();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const Entry& e : Entries())
            lines.push_back(e.text);
        return lines;
    }

private:
    Engine::World& world_;
    std::string path_;
    std::vector<Entry> entries_;
};

} // namespace TrackTesting
