/*
 * Turns the description of an object tree into live objects in a world, with the same templates
 * serving parsed JSON and the cooked form. Build creates one object, or has BuildFromTemplate make
 * it from a prefab; ApplyObjectKeys then applies the entry's plain keys, its components and its
 * children, which go back to Build. The LoadContext handed down says where an error happened, so
 * objectPath, component and field are set before a step that can fail. A failure returns false
 * through every level, and objects made before it are not taken back here.
 */
#include "platform/core/ObjectBuilder.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <algorithm>
#include <map>
#include <optional>

namespace Engine {

namespace {

// A depth of 64 still builds and 65 is refused. A template's root takes the depth of the entry
// that names it, so templates do not restart the count.
constexpr int kMaxDepth = 64;

// An entry is read from nlohmann's values or straight from a cooked form; these are the few
// questions the builder asks of either.
const Json* Find(const Json& j, std::string_view key) {
    return MemberOf(j, key);
}
// An optional where the Json overload gives a pointer: both test false when the key is missing and
// are read with *, which is all the templates below rely on.
std::optional<CookedValue> Find(CookedValue v, std::string_view key) {
    return v.Member(key);
}
bool IsObject(const Json& j) {
    return j.is_object();
}
bool IsObject(CookedValue v) {
    return v.IsObject();
}
bool IsArray(const Json& j) {
    return j.is_array();
}
bool IsArray(CookedValue v) {
    return v.IsArray();
}
// Null when the value is not a string.
const std::string* StringIn(const Json& j) {
    return j.get_ptr<const std::string*>();
}
std::optional<std::string_view> StringIn(CookedValue v) {
    return v.IsString() ? std::optional<std::string_view>(v.AsString()) : std::nullopt;
}
// `f` returns false to stop the walk, and that false becomes the result; this is how a failure in
// one member reaches the caller.
template <class F> bool EachMember(const Json& j, F&& f) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!f(std::string_view(it.key()), it.value())) return false;
    return true;
}
template <class F> bool EachMember(CookedValue v, F&& f) {
    return v.ForEachMember(f);
}
template <class F> bool EachElement(const Json& j, F&& f) {
    for (const Json& e : j)
        if (!f(e)) return false;
    return true;
}
template <class F> bool EachElement(CookedValue v, F&& f) {
    return v.ForEachElement(f);
}
bool ReadSettings(const ComponentType& type, Component& c, const Json& j, LoadContext& ctx) {
    return type.read(c, j, ctx);
}
bool ReadSettings(const ComponentType& type, Component& c, CookedValue v, LoadContext& ctx) {
    return type.readCooked(c, v, ctx);
}

template <class Value>
bool ApplyComponents(Object& object, const Value& list, LoadContext& ctx, const std::string& path) {
    ctx.objectPath = path;
    ctx.field = "components";
    if (!IsArray(list)) return ctx.Fail("expected an array");
    ctx.field.clear();
    return EachElement(list, [&](const Value& cj) {
        ctx.objectPath = path;
        // When an entry has both keys, "component" names the type and "type" is not looked at
        // here.
        auto typeValue = Find(cj, "component");
        if (!typeValue) typeValue = Find(cj, "type");
        // The decltype makes an empty result of whichever type StringIn returns, a null pointer or
        // an empty optional, so a missing name and one that is not a string meet the same check.
        auto typeName = typeValue ? StringIn(*typeValue) : decltype(StringIn(*typeValue)){};
        if (!typeName) return ctx.Fail("a component needs a \"type\"");
        // Cleared only after the component is done, so a failure on the way leaves the type name
        // in the context.
        ctx.component.assign(*typeName);
        const ComponentType* type = ComponentRegistry::Instance().Find(ctx.component);
        if (!type) return ctx.Fail("unknown component type");
        std::unique_ptr<Component> component = type->create();
        Component& ref = *component;
        // Attached before its settings are read, so the component already has its object,
        // transform and world by then. `ref` stays good because only the owning pointer moves.
        object.AddComponent(std::move(component), type->hooks);
        if (auto enabledValue = Find(cj, "enabled")) {
            bool enabled = true;
            ctx.field = "enabled";
            if (!ReadField(*enabledValue, enabled, ctx)) return false;
            ref.SetEnabled(enabled);
            ctx.field.clear();
        }
        if (!ReadSettings(*type, ref, cj, ctx)) return false;
        ctx.component.clear();
        return true;
    });
}

template <class Value>
bool Build(World& world, const Value& j, Transform* parent, const std::string* parentPath, LoadContext& ctx,
           Object*& out, int depth);

// `ctx.objectPath` is the object's path as it comes in.
template <class Value> bool ApplyObjectKeys(Object& object, const Value& j, LoadContext& ctx, int depth) {
    bool renamed = false;
    // "components" and "children" are let through here and handled after the walk, so the name,
    // tag, layer and transform are in place first, whatever the order of the keys.
    bool keysRead = EachMember(j, [&](std::string_view key, const Value& v) {
        ctx.field.assign(key);
        if (key == "name") {
            auto name = StringIn(v);
            // An object Build has just created already has this name, so its path stands. A
            // template's root may not: with Room/Crate coming in and the name Box, the path has to
            // be asked for again and becomes Room/Box.
            renamed = !name || *name != object.name;
            if (!ReadField(v, object.name, ctx)) return false;
        } else if (key == "tag") {
            if (!ReadField(v, object.tag, ctx)) return false;
        } else if (key == "layer") {
            if (!ReadField(v, object.layer, ctx)) return false;
            if (object.layer < 0 || object.layer > 31) return ctx.Fail("a layer is 0 to 31");
        } else if (key == "active") {
            bool active = true;
            if (!ReadField(v, active, ctx)) return false;
            object.SetActive(active);
        } else if (key == "position") {
            Vec3 p;
            if (!ReadField(v, p, ctx)) return false;
            object.transform().SetLocalPosition(p);
        } else if (key == "rotation") {
            Quat q;
            if (!ReadField(v, q, ctx)) return false;
            object.transform().SetLocalRotation(q);
        } else if (key == "scale") {
            Vec3 s;
            if (!ReadField(v, s, ctx)) return false;
            object.transform().SetLocalScale(s);
        } else if (key != "components" && key != "children" && key != "prefab") {
            // Refusing what it does not know turns a misspelt key into an error. "prefab" is let
            // through because Build has already dealt with it.
            return ctx.Fail("unknown key");
        }
        return true;
    });
    if (!keysRead) return false;
    ctx.field.clear();
    // A copy, because Build overwrites ctx.objectPath for each child while the next child still
    // needs this object's path.
    std::string path = renamed ? object.Path() : ctx.objectPath;
    if (auto components = Find(j, "components");
        components && !ApplyComponents(object, *components, ctx, path))
        return false;
    if (auto children = Find(j, "children")) {
        const Value& list = *children;
        ctx.objectPath = path;
        ctx.field = "children";
        if (!IsArray(list)) return ctx.Fail("expected an array");
        ctx.field.clear();
        return EachElement(list, [&](const Value& child) {
            Object* built = nullptr;
            return Build(object.world(), child, &object.transform(), &path, ctx, built, depth + 1);
        });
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
    // Cuts the bracketed id nlohmann puts in front: "[json.exception.type_error.302] type must be
    // string" becomes "type must be string". Text without one is returned whole.
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

bool BuildFromTemplate(World& world, const Prefab& prefab, Transform* parent, LoadContext& outer,
                       Object*& out, int depth) {
    std::string path = prefab.path();
    // `templates` lists the templates being built around this one, outermost first. If a, b and c
    // are open and c names b, the error shows the loop alone: b -> c -> b.
    auto seen = std::find(outer.templates.begin(), outer.templates.end(), path);
    if (seen != outer.templates.end()) {
        std::string chain;
        for (auto it = seen; it != outer.templates.end(); ++it)
            chain += *it + " -> ";
        return outer.Fail("template cycle: " + chain + path);
    }
    // The template gets a context of its own, so its file, root and deferred steps do not mix with
    // those of the outer one. The list of templates is copied, so two siblings may use the same
    // template; only one nested in itself is a cycle.
    LoadContext ctx;
    ctx.file = Content::PathOf(path);
    ctx.world = &world;
    ctx.templates = outer.templates;
    ctx.templates.push_back(path);
    const PrefabData& data = *prefab.data();
    // Prefab::Load fills either the cooked form or the parsed root, and an empty cooked form means
    // the parsed root is the one to use.
    bool built = data.cooked.empty() ? BuildObject(world, data.root, parent, ctx, out, depth)
                                     : BuildObject(world, data.cooked.Root(), parent, ctx, out, depth);
    if (!built) {
        // The outer context only takes over the error text, which was made where the failure
        // happened.
        outer.error = ctx.error;
        return false;
    }
    ctx.root = out;
    // Run once the whole template stands and ctx.root is set, so a deferred step can refer to
    // objects built after the one that queued it.
    for (auto& resolve : ctx.deferred)
        if (!resolve(ctx)) {
            outer.error = ctx.error;
            return false;
        }
    return true;
}

namespace {

// `parentPath`, when given, is the path of `parent`.
template <class Value>
bool Build(World& world, const Value& j, Transform* parent, const std::string* parentPath, LoadContext& ctx,
           Object*& out, int depth) {
    if (depth > kMaxDepth) return ctx.Fail("objects nest deeper than 64 levels");
    if (!IsObject(j)) return ctx.Fail("an object must be a JSON object");
    auto nameValue = Find(j, "name");
    auto nameString = nameValue ? StringIn(*nameValue) : decltype(StringIn(*nameValue)){};
    // A name that is not a string gets the default too; ApplyObjectKeys comes to the same key
    // later and leaves the verdict to ReadField.
    std::string name = nameString ? std::string(*nameString) : std::string("Object");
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
    if (auto prefabValue = Find(j, "prefab")) {
        ctx.field = "prefab";
        Prefab prefab;
        if (!ReadField(*prefabValue, prefab, ctx)) return false;
        if (!prefab.valid()) return ctx.Fail("expected a template path");
        // The template's root becomes this entry's object. The keys beside "prefab" are applied on
        // top, and the entry's components and children are added to those the template brought.
        if (!BuildFromTemplate(world, prefab, parent, ctx, out, depth)) return false;
        // The path made above used this entry's name, but the root still carries the one from its
        // template until the keys are applied.
        ctx.objectPath = out->Path();
        return ApplyObjectKeys(*out, j, ctx, depth);
    }
    out = &world.CreateObject(std::move(name), parent);
    return ApplyObjectKeys(*out, j, ctx, depth);
}

} // namespace

// Without a parent path at hand, Build asks the parent for it; further down, each object passes
// its own path to its children.
bool BuildObject(World& world, const Json& j, Transform* parent, LoadContext& ctx, Object*& out, int depth) {
    return Build(world, j, parent, nullptr, ctx, out, depth);
}

bool BuildObject(World& world, CookedValue j, Transform* parent, LoadContext& ctx, Object*& out, int depth) {
    return Build(world, j, parent, nullptr, ctx, out, depth);
}

bool Prefab::Load(const std::string& path, Prefab& out, std::string& error) {
    auto& cache = PrefabCache();
    // A template is read once: later loads of the same path share the same data and do not go back
    // to the file.
    if (auto it = cache.find(path); it != cache.end()) {
        out = Prefab(it->second);
        return true;
    }
    std::string file;
    if (!Content::Resolve(path, file, error)) return false;
    auto data = std::make_shared<PrefabData>();
    data->path = path;
    // The JSON text is read only when the cooked form does not open.
    if (!SceneLoader::OpenCooked(file, data->cooked) && !SceneLoader::ReadJsonText(file, data->root, error))
        return false;
    // Stored only after a successful read, so a path that failed is tried again next time.
    cache[path] = data;
    out = Prefab(data);
    return true;
}

bool FieldCodec<Prefab>::Read(const Json& j, Prefab& v, LoadContext& ctx) {
    // Null reads as an empty Prefab without an error; a caller that needs a template checks
    // valid(), as Build does.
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
