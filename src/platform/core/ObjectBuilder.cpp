#include "platform/core/ObjectBuilder.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <algorithm>
#include <map>

namespace Engine {

namespace {

constexpr int kMaxDepth = 64;

bool ApplyComponents(Object& object, const Json& list, LoadContext& ctx, const std::string& path) {
    ctx.objectPath = path;
    ctx.field = "components";
    if (!list.is_array()) return ctx.Fail("expected an array");
    ctx.field.clear();
    for (const Json& cj : list) {
        ctx.objectPath = path;
        const Json* typeValue = MemberOf(cj, "component");
        if (!typeValue) typeValue = MemberOf(cj, "type");
        if (!typeValue || !typeValue->is_string()) return ctx.Fail("a component needs a \"type\"");
        const std::string& typeName = typeValue->get_ref<const std::string&>();
        ctx.component = typeName;
        const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
        if (!type) return ctx.Fail("unknown component type");
        std::unique_ptr<Component> component = type->create();
        Component& ref = *component;
        object.AddComponent(std::move(component), type->hooks);
        if (const Json* enabledValue = MemberOf(cj, "enabled")) {
            bool enabled = true;
            ctx.field = "enabled";
            if (!FieldCodec<bool>::Read(*enabledValue, enabled, ctx)) return false;
            ref.SetEnabled(enabled);
            ctx.field.clear();
        }
        if (!type->read(ref, cj, ctx)) return false;
        ctx.component.clear();
    }
    return true;
}

bool Build(World& world, const Json& j, Transform* parent, const std::string* parentPath, LoadContext& ctx,
           Object*& out, int depth);

// `ctx.objectPath` is the object's path as it comes in.
bool ApplyObjectKeys(Object& object, const Json& j, LoadContext& ctx, int depth) {
    bool renamed = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        ctx.field = key;
        if (key == "name") {
            renamed = !v.is_string() || v.get_ref<const std::string&>() != object.name;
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
        } else if (key != "components" && key != "children" && key != "prefab") {
            return ctx.Fail("unknown key");
        }
    }
    ctx.field.clear();
    std::string path = renamed ? object.Path() : ctx.objectPath;
    if (const Json* components = MemberOf(j, "components");
        components && !ApplyComponents(object, *components, ctx, path))
        return false;
    if (const Json* children = MemberOf(j, "children")) {
        const Json& list = *children;
        ctx.objectPath = path;
        ctx.field = "children";
        if (!list.is_array()) return ctx.Fail("expected an array");
        ctx.field.clear();
        for (const Json& child : list) {
            Object* built = nullptr;
            if (!Build(object.world(), child, &object.transform(), &path, ctx, built, depth + 1))
                return false;
        }
    }
    return true;
}

// Never destroyed: freeing every template's values at exit cost more than the rest of the exit.
std::map<std::string, std::shared_ptr<const PrefabData>>& PrefabCache() {
    static auto* cache = new std::map<std::string, std::shared_ptr<const PrefabData>>;
    return *cache;
}

} // namespace

std::string JsonComplaint(const Json::exception& e) {
    std::string what = e.what();
    size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

bool BuildFromTemplate(World& world, const Prefab& prefab, Transform* parent, LoadContext& outer,
                       Object*& out, int depth) {
    std::string path = prefab.path();
    auto seen = std::find(outer.templates.begin(), outer.templates.end(), path);
    if (seen != outer.templates.end()) {
        std::string chain;
        for (auto it = seen; it != outer.templates.end(); ++it)
            chain += *it + " -> ";
        return outer.Fail("template cycle: " + chain + path);
    }
    LoadContext ctx;
    ctx.file = Content::PathOf(path);
    ctx.world = &world;
    ctx.templates = outer.templates;
    ctx.templates.push_back(path);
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

namespace {

// `parentPath`, when given, is the path of `parent`.
bool Build(World& world, const Json& j, Transform* parent, const std::string* parentPath, LoadContext& ctx,
           Object*& out, int depth) {
    if (depth > kMaxDepth) return ctx.Fail("objects nest deeper than 64 levels");
    if (!j.is_object()) return ctx.Fail("an object must be a JSON object");
    const Json* nameValue = MemberOf(j, "name");
    std::string name = nameValue && nameValue->is_string() ? nameValue->get<std::string>() : "Object";
    // Made in the path's own buffer: one object after another reuses it.
    if (!parent)
        ctx.objectPath.assign(name);
    else if (parentPath)
        ctx.objectPath.assign(*parentPath);
    else
        ctx.objectPath.assign(parent->object().Path());
    if (parent) {
        ctx.objectPath += '/';
        ctx.objectPath += name;
    }
    if (const Json* prefabValue = MemberOf(j, "prefab")) {
        ctx.field = "prefab";
        Prefab prefab;
        if (!FieldCodec<Prefab>::Read(*prefabValue, prefab, ctx)) return false;
        if (!prefab.valid()) return ctx.Fail("expected a template path");
        if (!BuildFromTemplate(world, prefab, parent, ctx, out, depth)) return false;
        ctx.objectPath = out->Path();
        return ApplyObjectKeys(*out, j, ctx, depth);
    }
    out = &world.CreateObject(std::move(name), parent);
    return ApplyObjectKeys(*out, j, ctx, depth);
}

} // namespace

bool BuildObject(World& world, const Json& j, Transform* parent, LoadContext& ctx, Object*& out, int depth) {
    return Build(world, j, parent, nullptr, ctx, out, depth);
}

bool Prefab::Load(const std::string& path, Prefab& out, std::string& error) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(path); it != cache.end()) {
        out = Prefab(it->second);
        return true;
    }
    std::string file;
    if (!Content::Resolve(path, file, error)) return false;
    auto data = std::make_shared<PrefabData>();
    data->path = path;
    if (!SceneLoader::ReadJsonFile(file, data->root, error)) return false;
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

} // namespace Engine
