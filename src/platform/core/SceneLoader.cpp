/*
 * Builds scenes and templates into a world, copies live object trees, and writes objects back out
 * as JSON. Building and copying share one pattern: the whole tree is made under a
 * QuietConstruction guard, references are settled once their targets exist, and the roots are
 * woken after the guard has gone. A scene or template that fails to build is destroyed unwoken and
 * its error handed back. Scenes come from a cooked form when one opens, otherwise from JSON text,
 * and both take the same route from there.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/CookedJson.h"
#include "platform/core/JsonReader.h"
#include "platform/core/ObjectBuilder.h"
#include "platform/core/World.h"

namespace Engine {

namespace {

// Everything built so far, so a failure can take it all back without running any game code.
struct Staging {
    // Holds the roots in file order, including one whose build stopped half way. Destroying a root
    // is meant to take its children along, so they are not listed.
    std::vector<Object*> roots;
    void Discard(World& world) {
        for (Object* root : roots)
            world.Destroy(*root);
        roots.clear();
    }
};

// The scene's roots from nlohmann's values or from a cooked form.
bool BuildRoots(World& world, const Json& scene, LoadContext& ctx, Staging& staging) {
    if (!scene.is_object()) return ctx.Fail("a scene must be a JSON object");
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "name" && it.key() != "objects") {
            ctx.field = it.key();
            return ctx.Fail("unknown key");
        }
    const Json* objects = MemberOf(scene, "objects");
    if (!objects || !objects->is_array()) {
        ctx.field = "objects";
        return ctx.Fail("expected an array of objects");
    }
    World::QuietConstruction quiet(world);
    for (const Json& j : *objects) {
        Object* root = nullptr;
        bool built = BuildObject(world, j, nullptr, ctx, root, 0);
        // Recorded before the result is looked at: BuildObject sets root even when a later step
        // fails, and Discard has to find that partial object.
        if (root) staging.roots.push_back(root);
        if (!built) return false;
    }
    // Waits until every root is built, so an object can refer to one that stands later in the
    // file.
    return ctx.ResolveDeferred();
}

// The cooked twin of the function above; a change to the accepted keys or the messages belongs in
// both. The callbacks return false to end the walk, and that false comes back as the result of the
// walk.
bool BuildRoots(World& world, CookedValue scene, LoadContext& ctx, Staging& staging) {
    if (!scene.IsObject()) return ctx.Fail("a scene must be a JSON object");
    bool known = scene.ForEachMember([&](std::string_view key, CookedValue) {
        if (key == "name" || key == "objects") return true;
        ctx.field.assign(key);
        return ctx.Fail("unknown key");
    });
    if (!known) return false;
    std::optional<CookedValue> objects = scene.Member("objects");
    if (!objects || !objects->IsArray()) {
        ctx.field = "objects";
        return ctx.Fail("expected an array of objects");
    }
    World::QuietConstruction quiet(world);
    bool built = objects->ForEachElement([&](CookedValue j) {
        Object* root = nullptr;
        bool made = BuildObject(world, j, nullptr, ctx, root, 0);
        if (root) staging.roots.push_back(root);
        return made;
    });
    return built && ctx.ResolveDeferred();
}

// Value is Json or CookedValue, and the matching BuildRoots overload is picked from it. Either
// every root is built and woken, or none is kept and `error` is set.
template <class Value>
bool BuildFrom(World& world, const Value& scene, const std::string& file, std::string& error) {
    LoadContext ctx;
    ctx.file = file;
    ctx.world = &world;
    Staging staging;
    bool ok = [&] {
        try {
            return BuildRoots(world, scene, ctx, staging);
        } catch (const Json::exception& e) {
            // A conversion error from the JSON library becomes an ordinary failure here, so it
            // goes through the same clean-up as the others.
            return ctx.Fail(JsonComplaint(e));
        }
    }();
    if (!ok) {
        staging.Discard(world);
        error = ctx.error;
        return false;
    }
    // Waking starts only when the last root is built and all references are resolved, so code that
    // runs on waking can rely on the whole scene being there.
    for (Object* root : staging.roots)
        world.Wake(*root);
    return true;
}

// Copies the shape of the tree: objects, their own settings and newly created components, parent
// before children. The components' settings are not copied here. Instead `clone` records which
// copy stands for which original, and CloneObject uses that map once it is complete.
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
        // Without a registered type there is no way to create or copy the component. Throwing here
        // also means CloneObject can look up the same components later without a null check.
        if (!type) throw std::logic_error("cannot copy an unregistered component on " + original.Path());
        auto made = type->create();
        Component& ref = *made;
        copy.AddComponent(std::move(made), type->hooks);
        ref.SetEnabled(component->enabled());
        clone.components[component.get()] = &ref;
    }
    for (Transform* child : original.transform().children()) {
        // The child's copy is already attached through the parent argument, so its pointer is not
        // needed.
        Object* ignored = nullptr;
        CloneTree(world, child->object(), &copy.transform(), clone, ignored);
    }
    out = &copy;
}

} // namespace

bool SceneLoader::BuildScene(World& world, const std::string& path, std::string& error) {
    // The level's own values are read where they lie in its cooked form: no tree of values is
    // made only to be read once and freed.
    CookedDocument cooked;
    // `cooked` must outlive the build, since the values are read in place. Once the cooked form
    // has opened, its result is final: a failed build does not fall back to the JSON text.
    if (OpenCooked(path, cooked)) return BuildSceneCooked(world, cooked.Root(), path, error);
    Json scene;
    if (!ReadJsonText(path, scene, error)) return false;
    bool built = BuildSceneJson(world, scene, path, error);
    ReleaseJson(scene);
    return built;
}

bool SceneLoader::BuildSceneJson(World& world, const Json& scene, const std::string& file,
                                 std::string& error) {
    return BuildFrom(world, scene, file, error);
}

bool SceneLoader::BuildSceneCooked(World& world, CookedValue scene, const std::string& file,
                                   std::string& error) {
    return BuildFrom(world, scene, file, error);
}

namespace {
struct Pose {
    Vec3 position;
    Quat rotation;
};

// A null pose leaves the root where the template or the original put it.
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
// Returns the woken root, or null with `error` set. A failed build leaves nothing behind in the
// world.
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
        try {
            ok = BuildFromTemplate(world, prefab, parent, ctx, root, 0);
        } catch (const Json::exception& e) {
            ok = ctx.Fail(JsonComplaint(e));
        }
    }
    if (!ok) {
        // root is still null when the build failed before making any object, for instance on the
        // first check.
        if (root) world.Destroy(*root);
        error = ctx.error;
        return nullptr;
    }
    // Placed before waking, so code that runs on waking finds the root in its final position.
    PlaceAt(*root, pose);
    world.Wake(*root);
    return root;
}

// Works in two passes: CloneTree makes every object and component, then the settings are copied
// across. The copy is woken last, after it has its name and pose.
Object& CloneObject(Object& original, Transform* parent, const Pose* pose) {
    World& world = original.world();
    CloneContext clone;
    Object* copy = nullptr;
    {
        World::QuietConstruction quiet(world);
        CloneTree(world, original, parent, clone, copy);
        // Only the root is renamed: a copy of "Lamp" is "Lamp(Clone)", and its children keep their
        // names.
        copy->name = original.name + "(Clone)";
        // Needs the finished map: a setting that refers to something inside the tree can then be
        // pointed at its copy, even one made later than the component holding the setting.
        for (auto& [from, to] : clone.components)
            ComponentRegistry::Instance().Find(*from)->copy(*to, *from, clone);
        PlaceAt(*copy, pose);
    }
    world.Wake(*copy);
    return *copy;
}
} // namespace

// Writes the object and its subtree, leaving out settings that equal the defaults tested here.
// These defaults have to agree with what a newly built object starts with, or a saved object would
// change when it is loaded again.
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
        // The type's name normally goes under "type". A component that has written a setting of
        // that name keeps it, and the name goes under "component" instead, so this check must
        // follow the write.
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

// Writes just the two top-level keys that BuildRoots accepts; any further key would make the saved
// scene fail to load.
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
// For callers that pass no world or error string: it builds in the current world and reports a
// failure to that world. The result is null when the world's Fail returns, so callers have to
// check it.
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
    // The pose lives on this stack frame and is passed by pointer, which is enough because it is
    // used only during the call.
    Pose pose{position, rotation};
    return InstantiateOrFail(prefab, parent, &pose);
}

} // namespace Engine
