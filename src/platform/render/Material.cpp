/*
 * Stores material settings and moves them between memory and JSON. Property names become integer
 * ids, and a table shared by all materials keeps the names so that Write can turn ids back into
 * text. Load reads a material file once and gives every later caller of that path the same object.
 * The field codec at the end lets a material be given in JSON as null, a path or an inline object,
 * and writes it back in the matching form.
 */
#include "platform/render/Material.h"

#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"

#include <unordered_map>

namespace Engine {

namespace {

// Built on first use, with "_Color" already in it, so that id has a name before anyone asks for
// it. Entries are added but not removed.
std::unordered_map<int, std::string>& PropertyNames() {
    static std::unordered_map<int, std::string> names{{Material::kColor, "_Color"}};
    return names;
}

// Replaces the value of an id already in the list, so each id stands there once and the first
// match in Take is the only one.
template <class List, class V> void Put(List& list, int id, V value) {
    for (auto& entry : list)
        if (entry.id == id) {
            entry.value = value;
            return;
        }
    list.push_back({id, value});
}

// Leaves `out` untouched when the id is missing; the getters rely on this to return the default
// they start with.
template <class List, class V> bool Take(const List& list, int id, V& out) {
    for (const auto& entry : list)
        if (entry.id == id) {
            out = entry.value;
            return true;
        }
    return false;
}

bool ReadNamedValues(const Json& j, Material& m, LoadContext& ctx, bool colors) {
    if (!j.is_object()) return ctx.Fail("expected an object of property names to values");
    // The field path is extended for each property and restored only on success, so after a
    // failure it still points at the property that was wrong.
    std::string outer = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.field = outer + "." + it.key();
        if (colors) {
            Rgba c;
            if (!FieldCodec<Rgba>::Read(it.value(), c, ctx)) return false;
            m.SetColor(it.key(), c);
        } else {
            float f = 0;
            if (!FieldCodec<float>::Read(it.value(), f, ctx)) return false;
            m.SetFloat(it.key(), f);
        }
    }
    ctx.field = outer;
    return true;
}

} // namespace

void MaterialProperties::SetFloat(int id, float value) {
    Put(floats_, id, value);
}

void MaterialProperties::SetColor(int id, Rgba value) {
    Put(colors_, id, value);
}

bool MaterialProperties::TryGetFloat(int id, float& out) const {
    return Take(floats_, id, out);
}

bool MaterialProperties::TryGetColor(int id, Rgba& out) const {
    return Take(colors_, id, out);
}

int Material::PropertyToID(std::string_view name) {
    int id = NameId(name);
    auto& names = PropertyNames();
    // The first name seen for an id is kept.
    if (!names.contains(id)) names.emplace(id, std::string(name));
    return id;
}

// Empty for an id that did not come through PropertyToID. The view stays valid as names are added,
// because an unordered_map does not move its elements when it grows.
std::string_view Material::PropertyName(int id) {
    auto& names = PropertyNames();
    auto it = names.find(id);
    return it == names.end() ? std::string_view() : std::string_view(it->second);
}

// A missing float reads as 0, the same as one set to 0; HasFloat tells the two apart.
float Material::GetFloat(int id) const {
    float value = 0;
    properties_.TryGetFloat(id, value);
    return value;
}

bool Material::HasFloat(int id) const {
    float ignored;
    return properties_.TryGetFloat(id, ignored);
}

// The main colour lives in the `color` field, not in the property list. GetColor makes the same
// exception, so both ways of reaching it see one value.
void Material::SetColor(int id, Rgba value) {
    if (id == kColor)
        color = value;
    else
        properties_.SetColor(id, value);
}

Rgba Material::GetColor(int id) const {
    if (id == kColor) return color;
    Rgba value;
    properties_.TryGetColor(id, value);
    return value;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    // Without its path the copy is written out in full by the codec; with it, only the path would
    // be saved and changes to the copy lost.
    copy->path_.clear();
    return copy;
}

// Keys that are absent leave the fields of `out` as they were, and an unknown key is an error. A
// failure can leave `out` partly filled, so the callers here read into a new material and drop it
// on failure.
bool Material::Read(const Json& j, Material& out, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a material object");
    std::string outer = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // With outer "material" the key "color" is reported as "material.color"; with an empty
        // outer, as "color" without a leading dot.
        ctx.field = outer.empty() ? key : outer + "." + key;
        const Json& v = it.value();
        bool ok = true;
        if (key == "name")
            ok = FieldCodec<std::string>::Read(v, out.name, ctx);
        else if (key == "shader")
            ok = FieldCodec<std::string>::Read(v, out.shader, ctx);
        else if (key == "color")
            ok = FieldCodec<Rgba>::Read(v, out.color, ctx);
        else if (key == "texture")
            ok = FieldCodec<std::string>::Read(v, out.texture, ctx);
        else if (key == "textureScale")
            ok = FieldCodec<Vec2>::Read(v, out.textureScale, ctx);
        else if (key == "transparent")
            ok = FieldCodec<bool>::Read(v, out.transparent, ctx);
        else if (key == "floats")
            ok = ReadNamedValues(v, out, ctx, false);
        else if (key == "colors")
            ok = ReadNamedValues(v, out, ctx, true);
        else
            ok = ctx.Fail("unknown material field");
        if (!ok) return false;
    }
    ctx.field = outer;
    return true;
}

// Uses the same keys that Read accepts. An empty texture and empty property lists are left out,
// which Read takes as nothing to set.
Json Material::Write() const {
    Json out = Json::object();
    out["name"] = name;
    out["shader"] = shader;
    out["color"] = Json::array({color.r, color.g, color.b, color.a});
    if (!texture.empty()) out["texture"] = texture;
    out["textureScale"] = Json::array({textureScale.x, textureScale.y});
    out["transparent"] = transparent;
    if (!properties_.floats().empty()) {
        Json floats = Json::object();
        for (const auto& f : properties_.floats())
            floats[std::string(PropertyName(f.id))] = f.value;
        out["floats"] = floats;
    }
    if (!properties_.colors().empty()) {
        Json colors = Json::object();
        for (const auto& c : properties_.colors())
            colors[std::string(PropertyName(c.id))] =
                Json::array({c.value.r, c.value.g, c.value.b, c.value.a});
        out["colors"] = colors;
    }
    return out;
}

bool Material::Load(const std::string& path, std::shared_ptr<Material>& out, std::string& error) {
    // Keyed by the path as given, before Content resolves it. The cache holds a reference, so a
    // loaded material lives until the program ends, and a change to it shows for everyone using
    // that path; Clone gives a separate one.
    static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
    if (auto it = cache.find(path); it != cache.end()) {
        out = it->second;
        return true;
    }
    Json j;
    std::string file;
    if (!Content::Resolve(path, file, error) || !SceneLoader::ReadJsonFile(file, j, error)) return false;
    auto material = std::make_shared<Material>();
    LoadContext ctx;
    ctx.file = path;
    if (!Read(j, *material, ctx)) {
        error = ctx.error;
        return false;
    }
    material->path_ = path;
    // Stored only after a full read, so a failed load is tried again on the next call.
    cache[path] = material;
    out = material;
    return true;
}

bool FieldCodec<std::shared_ptr<Material>>::Read(const Json& j, std::shared_ptr<Material>& v,
                                                 LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (j.is_string()) {
        std::string error;
        if (!Material::Load(j.get<std::string>(), v, error)) return ctx.Fail(error);
        return true;
    }
    // An inline object makes a new material with no path each time, so it is not shared through
    // the cache. `v` is replaced only once the read succeeds.
    auto material = std::make_shared<Material>();
    if (!Material::Read(j, *material, ctx)) return false;
    v = std::move(material);
    return true;
}

Json FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, const SaveContext&) {
    if (!v) return nullptr;
    // A material from a file is saved as a reference to it, so changes made in memory are not part
    // of the output.
    if (!v->path().empty()) return v->path();
    return v->Write();
}

} // namespace Engine
