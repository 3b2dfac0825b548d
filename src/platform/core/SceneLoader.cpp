#include "platform/core/SceneLoader.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/World.h"

#include <fstream>
#include <map>
#include <sstream>

namespace Engine {

namespace {

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Everything built so far, so a failure can take it all back without running any game code.
struct Staging {
    std::vector<Object*> roots;
    void Discard(World& world) {
        for (Object* root : roots)
            world.Destroy(*root);
        roots.clear();
    }
};

bool BuildObject(World& world, const Json& j, Transform* parent, LoadContext& ctx, Object*& out, int depth);

bool ApplyObjectKeys(Object& object, const Json& j, LoadContext& ctx, int depth) {
    static const std::initializer_list<std::string_view> kKeys = {
        "name",     "tag",   "layer",      "active",   "position",
        "rotation", "scale", "components", "children", "prefab"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        ctx.field = key;
        if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) return ctx.Fail("unknown key");
        if (key == "name") {
            if (!FieldCodec<std::string>::Read(v, object.name, ctx)) return false;
        } else if (key == "tag") {
            if (!FieldCodec<std::string>::Read(v, object.tag, ctx)) return false;
        } else if (key == "layer") {
            if (!FieldCodec<int>::Read(v, object.layer, ctx)) return false;
            if (object.layer < 0 || object.layer > 31) return ctx.Fail("a layer is 0 to 31");
        } else if (key == "active") {
            bool active = true;
            if (!FieldCodec<bool>::Read(v, active, ctx)) return false;
            object.SetActive(active);
        } else if (key == "position") {
            Vec3 p;
            if (!FieldCodec<Vec3>::Read(v, p, ctx)) return false;
            object.transform().SetLocalPosition(p);
        } else if (key == "rotation") {
            Quat q;
            if (!FieldCodec<Quat>::Read(v, q, ctx)) return false;
            object.transform().SetLocalRotation(q);
        } else if (key == "scale") {
            Vec3 s;
            if (!FieldCodec<Vec3>::Read(v, s, ctx)) return false;
            object.transform().SetLocalScale(s);
        }
    }
    ctx.field.clear();
    std::string path = object.Path();
    if (j.contains("components")) {
        const Json& list = j["components"];
        ctx.objectPath = path;
        ctx.field = "components";
        if (!list.is_array()) return ctx.Fail("expected an array");
        ctx.field.clear();
        for (const Json& cj : list) {
            ctx.objectPath = path;
            const char* typeKey = cj.is_object() && cj.contains("component") ? "component" : "type";
            if (!cj.is_object() || !cj.contains(typeKey) || !cj[typeKey].is_string())
                return ctx.Fail("a component needs a \"type\"");
            std::string typeName = cj[typeKey].get<std::string>();
            ctx.component = typeName;
            const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
            if (!type) return ctx.Fail("unknown component type");
            std::unique_ptr<Component> component = type->create();
            Component& ref = *component;
            object.AddComponent(std::move(component), type->hooks);
            if (cj.contains("enabled")) {
                bool enabled = true;
                ctx.field = "enabled";
                if (!FieldCodec<bool>::Read(cj["enabled"], enabled, ctx)) return false;
                ref.SetEnabled(enabled);
                ctx.field.clear();
            }
            if (!type->read(ref, cj, ctx)) return false;
            ctx.component.clear();
        }
    }
    if (j.contains("children")) {
        const Json& list = j["children"];
        ctx.objectPath = path;
        ctx.field = "children";
        if (!list.is_array()) return ctx.Fail("expected an array");
        ctx.field.clear();
        for (const Json& child : list) {
            Object* built = nullptr;
            if (!BuildObject(object.world(), child, &object.transform(), ctx, built, depth + 1)) return false;
        }
    }
    return true;
}

bool BuildFromTemplate(World& world, const Prefab& prefab, Transform* parent, LoadContext& outer,
                       Object*& out, int depth) {
    LoadContext ctx;
    ctx.file = Content::PathOf(prefab.path());
    ctx.world = &world;
    if (!BuildObject(world, prefab.data()->root, parent, ctx, out, depth)) {
        outer.error = ctx.error;
        return false;
    }
    ctx.root = out;
    for (auto& resolve : ctx.deferred)
        if (!resolve(ctx)) {
            outer.error = ctx.error;
            return false;
        }
    return true;
}

bool BuildObject(World& world, const Json& j, Transform* parent, LoadContext& ctx, Object*& out, int depth) {
    if (depth > 64) return ctx.Fail("objects nest deeper than 64 levels");
    if (!j.is_object()) return ctx.Fail("an object must be a JSON object");
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
    ctx.objectPath = parent ? parent->object().Path() + "/" + name : name;
    if (j.contains("prefab")) {
        ctx.field = "prefab";
        Prefab prefab;
        if (!FieldCodec<Prefab>::Read(j["prefab"], prefab, ctx)) return false;
        if (!BuildFromTemplate(world, prefab, parent, ctx, out, depth)) return false;
        ctx.objectPath = out->Path();
        return ApplyObjectKeys(*out, j, ctx, depth);
    }
    out = &world.CreateObject(name, parent);
    return ApplyObjectKeys(*out, j, ctx, depth);
}

std::map<std::string, std::shared_ptr<const PrefabData>>& PrefabCache() {
    static std::map<std::string, std::shared_ptr<const PrefabData>> cache;
    return cache;
}

void CloneTree(World& world, Object& original, Transform* parent, CloneContext& clone, Object*& out) {
    Object& copy = world.CreateObject(original.name, parent);
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.transform().SetLocalPosition(original.transform().localPosition());
    copy.transform().SetLocalRotation(original.transform().localRotation());
    copy.transform().SetLocalScale(original.transform().localScale());
    copy.SetActive(original.activeSelf());
    clone.objects[&original] = &copy;
    for (const auto& component : original.components()) {
        const ComponentType* type = ComponentRegistry::Instance().Find(*component);
        if (!type) throw std::logic_error("cannot copy an unregistered component on " + original.Path());
        auto made = type->create();
        Component& ref = *made;
        copy.AddComponent(std::move(made), type->hooks);
        ref.SetEnabled(component->enabled());
        clone.components[component.get()] = &ref;
    }
    for (Transform* child : original.transform().children()) {
        Object* ignored = nullptr;
        CloneTree(world, child->object(), &copy.transform(), clone, ignored);
    }
    out = &copy;
}

} // namespace

bool Prefab::Load(const std::string& path, Prefab& out, std::string& error) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(path); it != cache.end()) {
        out = Prefab(it->second);
        return true;
    }
    auto data = std::make_shared<PrefabData>();
    data->path = path;
    if (!SceneLoader::ReadJsonFile(Content::PathOf(path), data->root, error)) return false;
    cache[path] = data;
    out = Prefab(data);
    return true;
}

bool FieldCodec<Prefab>::Read(const Json& j, Prefab& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = Prefab();
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a template path");
    std::string error;
    if (!Prefab::Load(j.get<std::string>(), v, error)) return ctx.Fail(error);
    return true;
}

bool SceneLoader::ReadJsonFile(const std::string& path, Json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the file";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        size_t colon = what.rfind(": ");
        error = path + ": " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": malformed JSON" +
                (colon == std::string::npos ? "" : what.substr(colon));
        return false;
    }
    return true;
}

bool SceneLoader::ReadBuildList(BuildList& out, std::string& error) {
    std::string path = Content::PathOf("build.json");
    Json j;
    if (!ReadJsonFile(path, j, error)) return false;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty()) {
        error = path + ": field 'scenes': expected a non-empty array of scene paths";
        return false;
    }
    if (j.contains("menus") && !j["menus"].is_array()) {
        error = path + ": field 'menus': expected an array of scene paths";
        return false;
    }
    out = BuildList{};
    for (const char* key : {"scenes", "menus"}) {
        if (!j.contains(key)) continue;
        for (const Json& s : j[key]) {
            if (!s.is_string()) {
                error = path + ": field '" + key + "': expected scene paths";
                return false;
            }
            out.paths.push_back(s.get<std::string>());
            out.names.push_back(BaseName(s.get<std::string>()));
        }
        if (out.sceneCount == 0) out.sceneCount = static_cast<int>(out.paths.size());
    }
    return true;
}

bool SceneLoader::UseBuildList(World& world, std::string& error) {
    BuildList list;
    if (!ReadBuildList(list, error)) return false;
    auto paths = list.paths;
    world.SetSceneSource(
        list.sceneCount,
        [paths](World& w, int index, std::string& err) {
            return BuildScene(w, Content::PathOf(paths[index]), err);
        },
        list.names);
    return true;
}

bool SceneLoader::BuildScene(World& world, const std::string& path, std::string& error) {
    Json scene;
    if (!ReadJsonFile(path, scene, error)) return false;
    return BuildSceneJson(world, scene, path, error);
}

bool SceneLoader::BuildSceneJson(World& world, const Json& scene, const std::string& file,
                                 std::string& error) {
    LoadContext ctx;
    ctx.file = file;
    ctx.world = &world;
    Staging staging;
    bool ok = [&] {
        if (!scene.is_object()) return ctx.Fail("a scene must be a JSON object");
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "name" && it.key() != "objects") {
                ctx.field = it.key();
                return ctx.Fail("unknown key");
            }
        if (!scene.contains("objects") || !scene["objects"].is_array()) {
            ctx.field = "objects";
            return ctx.Fail("expected an array of objects");
        }
        World::QuietConstruction quiet(world);
        for (const Json& j : scene["objects"]) {
            Object* root = nullptr;
            bool built = BuildObject(world, j, nullptr, ctx, root, 0);
            if (root) staging.roots.push_back(root);
            if (!built) return false;
        }
        for (auto& resolve : ctx.deferred)
            if (!resolve(ctx)) return false;
        return true;
    }();
    if (!ok) {
        staging.Discard(world);
        error = ctx.error;
        return false;
    }
    for (Object* root : staging.roots)
        world.Wake(*root);
    return true;
}

namespace {
struct Pose {
    Vec3 position;
    Quat rotation;
};

void PlaceAt(Object& root, const Pose* pose) {
    if (!pose) return;
    root.transform().SetPosition(pose->position);
    root.transform().SetRotation(pose->rotation);
}

Object* InstantiateTemplate(World& world, const Prefab& prefab, Transform* parent, const Pose* pose,
                            std::string& error);
Object& CloneObject(Object& original, Transform* parent, const Pose* pose);
} // namespace

Object* SceneLoader::Instantiate(World& world, const Prefab& prefab, Transform* parent, std::string& error) {
    return InstantiateTemplate(world, prefab, parent, nullptr, error);
}

namespace {
Object* InstantiateTemplate(World& world, const Prefab& prefab, Transform* parent, const Pose* pose,
                            std::string& error) {
    if (!prefab.valid()) {
        error = "no template set";
        return nullptr;
    }
    LoadContext ctx;
    ctx.world = &world;
    Object* root = nullptr;
    bool ok;
    {
        World::QuietConstruction quiet(world);
        ok = BuildFromTemplate(world, prefab, parent, ctx, root, 0);
    }
    if (!ok) {
        if (root) world.Destroy(*root);
        error = ctx.error;
        return nullptr;
    }
    PlaceAt(*root, pose);
    world.Wake(*root);
    return root;
}

Object& CloneObject(Object& original, Transform* parent, const Pose* pose) {
    World& world = original.world();
    CloneContext clone;
    Object* copy = nullptr;
    {
        World::QuietConstruction quiet(world);
        CloneTree(world, original, parent, clone, copy);
        copy->name = original.name + "(Clone)";
        for (auto& [from, to] : clone.components)
            ComponentRegistry::Instance().Find(*from)->copy(*to, *from, clone);
        PlaceAt(*copy, pose);
    }
    world.Wake(*copy);
    return *copy;
}
} // namespace

Json SceneLoader::SaveObject(const Object& object, const SaveContext& save) {
    Json j = Json::object();
    j["name"] = object.name;
    if (object.tag != "Untagged") j["tag"] = object.tag;
    if (object.layer != 0) j["layer"] = object.layer;
    if (!object.activeSelf()) j["active"] = false;
    const Transform& t = object.transform();
    if (t.localPosition() != Vec3::Zero()) j["position"] = FieldCodec<Vec3>::Write(t.localPosition(), save);
    if (t.localRotation() != Quat::Identity())
        j["rotation"] = FieldCodec<Quat>::Write(t.localRotation(), save);
    if (t.localScale() != Vec3::One()) j["scale"] = FieldCodec<Vec3>::Write(t.localScale(), save);
    Json components = Json::array();
    for (const auto& c : object.components()) {
        const ComponentType* type = ComponentRegistry::Instance().Find(*c);
        if (!type) continue; // run-time helpers that content never names
        Json cj = type->write(*c, save);
        cj[cj.contains("type") ? "component" : "type"] = type->name;
        if (!c->enabled()) cj["enabled"] = false;
        components.push_back(std::move(cj));
    }
    if (!components.empty()) j["components"] = std::move(components);
    Json children = Json::array();
    for (const Transform* child : t.children())
        if (!child->object().destroyPending()) children.push_back(SaveObject(child->object(), save));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

Json SceneLoader::SaveScene(const World& world, const std::string& name) {
    Json scene = Json::object();
    scene["name"] = name;
    Json objects = Json::array();
    SaveContext save;
    for (const Object* root : world.SceneRoots())
        if (!root->destroyPending()) objects.push_back(SaveObject(*root, save));
    scene["objects"] = std::move(objects);
    return scene;
}

Object& Instantiate(Object& original, Transform* parent) {
    return CloneObject(original, parent, nullptr);
}

Object& Instantiate(Object& original, Vec3 position, Quat rotation, Transform* parent) {
    Pose pose{position, rotation};
    return CloneObject(original, parent, &pose);
}

namespace {
Object* InstantiateOrFail(const Prefab& prefab, Transform* parent, const Pose* pose) {
    World& world = World::Current();
    std::string error;
    Object* root = InstantiateTemplate(world, prefab, parent, pose, error);
    if (!root) world.Fail(error);
    return root;
}
} // namespace

Object* Instantiate(const Prefab& prefab, Transform* parent) {
    return InstantiateOrFail(prefab, parent, nullptr);
}

Object* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
    Pose pose{position, rotation};
    return InstantiateOrFail(prefab, parent, &pose);
}

} // namespace Engine
