// The scene and template loader on any text. An input is a scene and up to two templates, split
// at lines "#--"; the scene and the templates name the templates "@A" and "@B", which become
// files named after their contents (the loader keeps a template once read, by its path). The
// scene's cooked form must build what its text builds.
#include "Scratch.h"
#include "platform/EngineComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/CookedJson.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Parts(std::string_view text) {
    std::vector<std::string> parts(1);
    std::size_t start = 0;
    while (parts.size() < 3) {
        std::size_t cut = text.find("\n#--\n", start);
        if (cut == std::string_view::npos) break;
        parts.back() = std::string(text.substr(start, cut - start));
        parts.emplace_back();
        start = cut + 5;
    }
    parts.back() = std::string(text.substr(start));
    return parts;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's own components: the game's check their content in `rimeway-edit validate`.
    Engine::ComponentRegistry& registry = Engine::ComponentRegistry::Instance();
    Engine::RegisterEngineComponents(registry);
    Engine::Content::SetDirectory(Scratch::Shared().str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& folder = Scratch::Shared();
    folder.Empty();
    std::vector<std::string> parts = Parts(AsText(data, size));
    std::vector<std::string> names;
    for (std::size_t i = 1; i < parts.size(); ++i)
        names.push_back("t/" + std::to_string(std::hash<std::string>{}(parts[i])) + ".json");
    for (std::string& part : parts) {
        Replace(part, "@A", names.size() > 0 ? names[0] : "t/none.json");
        Replace(part, "@B", names.size() > 1 ? names[1] : "t/none.json");
    }
    for (std::size_t i = 1; i < parts.size(); ++i)
        folder.Write(names[i - 1], parts[i]);
    folder.Write("scene.json", parts[0]);

    const std::string scene = folder.str() + "/scene.json", cooked = scene + ".cooked";
    Engine::World world;
    std::string error;
    bool built = Engine::SceneLoader::BuildScene(world, scene, error);

    // The same scene from its cooked form must build the same objects or fail with the same line.
    Engine::Json values;
    std::string ignored;
    if (!Engine::SceneLoader::ParseJson(parts[0], scene, values, ignored) ||
        !Engine::CookedJson::Write(scene, values, cooked, ignored))
        return 0;
    Engine::CookedDocument form;
    if (Engine::CookedJson::Open(scene, cooked, form, ignored) != Engine::CookedJson::Outcome::Read)
        std::abort();
    Engine::World other;
    std::string otherError;
    bool otherBuilt = Engine::SceneLoader::BuildSceneCooked(other, form.Root(), scene, otherError);
    if (built != otherBuilt || error != otherError) std::abort();
    if (built && Engine::SceneLoader::SaveScene(world, "s") != Engine::SceneLoader::SaveScene(other, "s"))
        std::abort();
    return 0;
}
