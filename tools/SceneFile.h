#pragma once

#include "platform/core/World.h"

#include <nlohmann/json.hpp>

#include <string>

// A scene file opened for authoring. The scene is built into a headless world that never runs a
// frame, so only the creation steps of its components run; the shared preference store is never
// opened, so what they store stays in memory.
//
// Saving writes back only the subtree that a command edited and leaves every other object of the
// file as it was, key order included: creation steps that change other objects (a random outfit,
// the chosen sky) are run-time state, not content. The edited subtree is written as the engine
// saves it, with template instances inside it expanded.
class SceneFile {
public:
    SceneFile() = default;
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    // False, with one line naming the file and what is wrong, when it cannot be read or built.
    [[nodiscard]] bool Open(const std::string& path, std::string& error);

    [[nodiscard]] Engine::World& world() { return world_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    // Replaces the file's entry for `edited` (or for the template instance that holds it) with
    // its present state and rewrites the file: 2-space indents, keys in a fixed order.
    [[nodiscard]] bool Save(const Engine::Object& edited, std::string& error);

private:
    std::string path_;
    nlohmann::ordered_json original_;
    Engine::World world_;
};
