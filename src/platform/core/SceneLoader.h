#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Prefab.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class CookedDocument;
class World;

// The scenes in build order, from content/build.json: {"scenes": ["scenes/loading.json", ...],
// "menus": ["scenes/dresser.json"]}. Menus follow the scenes in `paths` and `names`; they are
// opened by name only and have no place in the level order.
struct BuildList {
    std::vector<std::string> paths; // relative to the content folder
    std::vector<std::string> names; // file names without folder and extension
    int sceneCount = 0;             // the entries of "scenes"; the rest are menus
};

// Reads scenes and templates from JSON into a world, and writes scenes back for the authoring
// tools. An object is {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
// "scale", "components": [{"type": T, "enabled": b, field: value...}], "children": [...]}, or a
// template instance {"prefab": path, ...overrides}. A component with a setting called "type" is
// written {"component": T, "type": value, ...}. A file that fails to read changes nothing.
class SceneLoader {
public:
    // A JSON file of the content: a regular file of bounded size. Any fault of the text is one
    // error line naming the file, where and what, never the text itself.
    static bool ReadJsonFile(const std::string& path, Json& out, std::string& error);
    // The same from the text alone, passing over any cooked form.
    static bool ReadJsonText(const std::string& path, Json& out, std::string& error);
    // The build's cooked form of `path` when it has a good one; a damaged one is one warning.
    static bool OpenCooked(const std::string& path, CookedDocument& out);
    static bool ParseJson(std::string_view text, const std::string& file, Json& out, std::string& error);
    static bool ReadBuildList(BuildList& out, std::string& error);
    // Points the world's scene loading at the build list.
    static bool UseBuildList(World& world, std::string& error);

    static bool BuildScene(World& world, const std::string& path, std::string& error);
    static bool BuildSceneJson(World& world, const Json& scene, const std::string& file, std::string& error);
    // The same straight from a cooked form: the same objects, settings and errors.
    static bool BuildSceneCooked(World& world, CookedValue scene, const std::string& file,
                                 std::string& error);
    static Object* Instantiate(World& world, const Prefab& prefab, Transform* parent, std::string& error);

    [[nodiscard]] static Json SaveScene(const World& world, const std::string& name);
    [[nodiscard]] static Json SaveObject(const Object& object, const SaveContext& save);
};

// A deep copy of a live object tree: components and their settings, with references inside the
// tree pointing at the copy. Runs the copies' Awake and OnEnable once the tree is whole.
Object& Instantiate(Object& original, Transform* parent = nullptr);
Object& Instantiate(Object& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
// A template instance; a template that fails to build is a runtime failure of the world.
Object* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
Object* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);

} // namespace Engine
