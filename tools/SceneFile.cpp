#include "SceneFile.h"
#include "platform/core/CookedJson.h"

#include "platform/core/FloatChars.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneLoader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Engine::Json;
using Ordered = nlohmann::ordered_json;

// The engine's settings are floats: a float is written in the fewest digits that read back the
// same, and a whole one as an integer, as a person would write it.
Ordered Number(double d) {
    float f = static_cast<float>(d);
    if (static_cast<double>(f) != d) return d;
    if (std::trunc(f) == f && std::fabs(f) < 1e15f) return static_cast<long long>(f);
    char digits[32];
    auto [end, ec] = Engine::FloatToChars(digits, digits + sizeof digits, f);
    if (ec != std::errc()) return d;
    *end = '\0';
    return std::strtod(digits, nullptr);
}

Ordered Value(const Json& j) {
    if (j.is_object()) {
        Ordered out = Ordered::object();
        for (auto it = j.begin(); it != j.end(); ++it)
            out[it.key()] = Value(it.value());
        return out;
    }
    if (j.is_array()) {
        Ordered out = Ordered::array();
        for (const Json& item : j)
            out.push_back(Value(item));
        return out;
    }
    if (j.is_number_float()) return Number(j.get<double>());
    return Ordered(j);
}

// `first` in their order, then the remaining keys in the order of `j` (alphabetical).
template <class Each> Ordered Arranged(const Json& j, std::initializer_list<const char*> first, Each&& each) {
    Ordered out = Ordered::object();
    for (const char* key : first)
        if (j.contains(key)) out[key] = each(key, j[key]);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!out.contains(it.key())) out[it.key()] = each(it.key(), it.value());
    return out;
}

Ordered ComponentEntry(const Json& j) {
    auto value = [](const std::string&, const Json& v) { return Value(v); };
    // With a "component" key, "type" is a setting like any other.
    if (j.contains("component")) return Arranged(j, {"component", "enabled"}, value);
    return Arranged(j, {"type", "enabled"}, value);
}

Ordered ObjectEntry(const Json& j) {
    return Arranged(j,
                    {"name", "prefab", "tag", "layer", "active", "position", "rotation", "scale",
                     "components", "children"},
                    [](const std::string& key, const Json& value) {
                        if ((key == "components" || key == "children") && value.is_array()) {
                            Ordered list = Ordered::array();
                            for (const Json& item : value)
                                list.push_back(key == "children" ? ObjectEntry(item) : ComponentEntry(item));
                            return list;
                        }
                        return Value(value);
                    });
}

// The name an entry's object gets: its own, else its template's, as the loader names it.
template <class J> std::string NameOf(const J& entry, int depth = 0) {
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
        return entry["name"].template get<std::string>();
    if (depth < 64 && entry.is_object() && entry.contains("prefab") && entry["prefab"].is_string()) {
        Engine::Prefab prefab;
        std::string ignored;
        if (Engine::Prefab::Load(entry["prefab"].template get<std::string>(), prefab, ignored))
            return prefab.data()->cooked.empty()
                       ? NameOf(prefab.data()->root, depth + 1)
                       : NameOf(Engine::CookedJson::ToJson(prefab.data()->cooked.Root()), depth + 1);
    }
    return "Object";
}

} // namespace

bool SceneFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    Json scene;
    if (!Engine::SceneLoader::ReadJsonFile(path, scene, error)) return false;
    if (!Engine::SceneLoader::BuildSceneJson(world_, scene, path, error)) return false;
    if (!world_.failure().empty()) {
        error = path + ": " + world_.failure();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    original_ = Ordered::parse(text.str());
    return true;
}

bool SceneFile::Save(const Engine::Object& edited, std::string& error) {
    std::vector<const Engine::Object*> chain;
    for (const Engine::Transform* t = &edited.transform(); t; t = t->parent())
        chain.insert(chain.begin(), &t->object());
    const Engine::Object& root = *chain.front();
    auto fail = [&](const std::string& what) {
        error = path_ + ": object '" + edited.Path() + "': " + what;
        return false;
    };

    // The file's entry for the root: the one of that name, or, when several share it, the one at
    // the same rank, since the scene's roots keep the file's order.
    Ordered& objects = original_["objects"];
    std::vector<size_t> entries;
    for (size_t i = 0; i < objects.size(); ++i)
        if (NameOf(objects[i]) == root.name) entries.push_back(i);
    std::vector<const Engine::Object*> roots;
    for (const Engine::Object* r : world_.SceneRoots())
        if (r->name == root.name) roots.push_back(r);
    auto rank = std::find(roots.begin(), roots.end(), &root) - roots.begin();
    if (entries.empty() || entries.size() != roots.size() || rank >= static_cast<long>(roots.size()))
        return fail("cannot tell which entry of the file it is; give its root '" + root.name +
                    "' a name no other root has");
    Ordered* entry = &objects[entries[static_cast<size_t>(rank)]];

    // Down by child index, until a template instance: that entry is replaced whole.
    size_t depth = 0;
    while (depth + 1 < chain.size() && !entry->contains("prefab")) {
        size_t index = static_cast<size_t>(chain[depth + 1]->transform().GetSiblingIndex());
        if (!entry->contains("children") || index >= (*entry)["children"].size())
            return fail("it was not read from the file");
        entry = &(*entry)["children"][index];
        ++depth;
        if (NameOf(*entry) != chain[depth]->name) return fail("the file's entries do not match the scene");
    }
    *entry = ObjectEntry(Engine::SceneLoader::SaveObject(*chain[depth], Engine::SaveContext{}));

    std::string text;
    try {
        text = original_.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("cannot be written: ") + e.what());
    }
    // Written beside the file and moved over it, so a failed write leaves the old file whole.
    std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            error = temporary + ": cannot write the file";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path_, ec);
    if (ec) {
        error = path_ + ": cannot replace the file: " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}
