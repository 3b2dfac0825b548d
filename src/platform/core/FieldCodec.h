#pragma once

#include "platform/core/CookedValue.h"
#include "platform/core/JsonAllocator.h"
#include "platform/core/JsonObject.h"
#include "platform/core/Object.h"
#include "platform/core/Quat.h"
#include "platform/core/Rgba.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Engine {

// Content values: objects kept as sorted vectors (see JsonObject), their containers' blocks from
// JsonAllocator, otherwise nlohmann::json.
using Json = nlohmann::basic_json<JsonObject, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  double, JsonAllocator>;

// The member `key` of `j`, or null when `j` is not an object or has no such member: one search,
// and no key string made for it.
inline const Json* MemberOf(const Json& j, std::string_view key) {
    const auto* object = j.get_ptr<const Json::object_t*>();
    if (!object) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

// Where a scene or template value is being read. Every error names the file, the object path,
// the component and the field, so a content author can find it.
struct LoadContext {
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    World* world = nullptr;
    // References resolve below this object (a template's root); null means from the scene roots.
    Object* root = nullptr;
    // Reference fields resolve once the whole tree exists.
    std::vector<std::function<bool(LoadContext&)>> deferred;
    // The templates being built around this value, outermost first.
    std::vector<std::string> templates;
    std::string error;

    bool Fail(const std::string& what);
    // Runs the deferred reads in order; false at the first that fails.
    bool ResolveDeferred();
    [[nodiscard]] Object* ResolvePath(std::string_view path) const;
};

// Writing values back (the authoring tools save scenes). References are saved as paths.
struct SaveContext {
    const Object* root = nullptr;
    [[nodiscard]] std::string PathOf(const Object& object) const;
};

// Originals to copies while a live subtree is instanced, so references inside it follow the copy.
struct CloneContext {
    std::unordered_map<const Object*, Object*> objects;
    std::unordered_map<const Component*, Component*> components;
};

// How one field type reads, writes and copies. Specialise for new setting types.
template <class T, class Enable = void> struct FieldCodec;

template <class S> class FieldList;

template <class T>
concept DescribedStruct = requires(FieldList<T>& fields) {
    T::Describe(fields);
};

namespace internal {
bool ReadNumber(const Json& j, double& out, LoadContext& ctx, bool integer);
// A whole number from `lowest` to `highest`; the error names the range.
bool ReadInteger(const Json& j, long long& out, long long lowest, long long highest, LoadContext& ctx);
bool ReadFloats(const Json& j, float* out, size_t count, size_t minimum, LoadContext& ctx, const char* what);
// Accepts null or {"ref": "path"}.
bool ReadRefPath(const Json& j, std::string& path, bool& isNull, LoadContext& ctx);
// Resolves `path` once the whole tree exists and hands the object to `bind`.
void DeferReference(LoadContext& ctx, std::string path, std::function<bool(Object&, LoadContext&)> bind);

// A cooked value as nlohmann's values: what a codec with no cooked read of its own reads, and
// what a cooked read hands on for anything but the plain case, so every error is the one the
// values would give.
Json ToJson(CookedValue value);
// The plain cases read straight from a cooked value; false leaves `out` to the values' read.
bool TryInteger(CookedValue v, long long& out, long long lowest, long long highest);
bool TryNumber(CookedValue v, double& out);
bool TryFloats(CookedValue v, float* out, size_t count, size_t minimum);
} // namespace internal

// One setting from a cooked value: the codec's own cooked read when it has one, otherwise its
// read of the same value made into nlohmann's values.
template <class T> bool ReadField(CookedValue v, T& out, LoadContext& ctx);
template <class T> bool ReadField(const Json& j, T& out, LoadContext& ctx);

template <> struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false");
        v = j.get<bool>();
        return true;
    }
    static bool ReadCooked(CookedValue c, bool& v, LoadContext& ctx) {
        if (c.tag() != CookedValue::kTrue && c.tag() != CookedValue::kFalse)
            return Read(internal::ToJson(c), v, ctx);
        v = c.tag() == CookedValue::kTrue;
        return true;
    }
    static Json Write(bool v, const SaveContext&) { return v; }
    static void Copy(bool& d, const bool& s, const CloneContext&) { d = s; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T> struct FieldCodec<T> {
    using Stored =
        typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    // Unsigned 64-bit settings are read within the signed range: no content needs more.
    static constexpr long long kLowest = static_cast<long long>(std::numeric_limits<Stored>::lowest());
    static constexpr long long kHighest = std::numeric_limits<Stored>::max() >
                                                  std::numeric_limits<long long>::max()
                                              ? std::numeric_limits<long long>::max()
                                              : static_cast<long long>(std::numeric_limits<Stored>::max());
    static bool Read(const Json& j, T& v, LoadContext& ctx) { return ReadIn(j, v, kLowest, kHighest, ctx); }
    static bool ReadCooked(CookedValue c, T& v, LoadContext& ctx) {
        return ReadCookedIn(c, v, kLowest, kHighest, ctx);
    }
    static bool ReadCookedIn(CookedValue c, T& v, long long lowest, long long highest, LoadContext& ctx) {
        long long n = 0;
        if (!internal::TryInteger(c, n, lowest, highest))
            return ReadIn(internal::ToJson(c), v, lowest, highest, ctx);
        v = static_cast<T>(n);
        return true;
    }
    static bool ReadIn(const Json& j, T& v, long long lowest, long long highest, LoadContext& ctx) {
        long long n = 0;
        if (!internal::ReadInteger(j, n, lowest, highest, ctx)) return false;
        v = static_cast<T>(n);
        return true;
    }
    static Json Write(T v, const SaveContext&) { return static_cast<long long>(v); }
    static void Copy(T& d, const T& s, const CloneContext&) { d = s; }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        double d;
        if (!internal::ReadNumber(j, d, ctx, false)) return false;
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return ctx.Fail("a number beyond the range of a float");
        v = static_cast<T>(d);
        return true;
    }
    static bool ReadCooked(CookedValue c, T& v, LoadContext& ctx) {
        double d;
        if (!internal::TryNumber(c, d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return Read(internal::ToJson(c), v, ctx);
        v = static_cast<T>(d);
        return true;
    }
    static Json Write(T v, const SaveContext&) { return v; }
    static void Copy(T& d, const T& s, const CloneContext&) { d = s; }
};

template <> struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a string");
        v = j.get_ref<const std::string&>();
        return true;
    }
    static bool ReadCooked(CookedValue c, std::string& v, LoadContext& ctx) {
        if (!c.IsString()) return Read(internal::ToJson(c), v, ctx);
        v = c.AsString();
        return true;
    }
    static Json Write(const std::string& v, const SaveContext&) { return v; }
    static void Copy(std::string& d, const std::string& s, const CloneContext&) { d = s; }
};

template <> struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& v, LoadContext& ctx) {
        return internal::ReadFloats(j, &v.x, 2, 2, ctx, "an array of 2 numbers");
    }
    static bool ReadCooked(CookedValue c, Vec2& v, LoadContext& ctx) {
        return internal::TryFloats(c, &v.x, 2, 2) || Read(internal::ToJson(c), v, ctx);
    }
    static Json Write(Vec2 v, const SaveContext&) { return Json::array({v.x, v.y}); }
    static void Copy(Vec2& d, const Vec2& s, const CloneContext&) { d = s; }
};

template <> struct FieldCodec<Vec3> {
    static bool Read(const Json& j, Vec3& v, LoadContext& ctx) {
        return internal::ReadFloats(j, &v.x, 3, 3, ctx, "an array of 3 numbers");
    }
    static bool ReadCooked(CookedValue c, Vec3& v, LoadContext& ctx) {
        return internal::TryFloats(c, &v.x, 3, 3) || Read(internal::ToJson(c), v, ctx);
    }
    static Json Write(Vec3 v, const SaveContext&) { return Json::array({v.x, v.y, v.z}); }
    static void Copy(Vec3& d, const Vec3& s, const CloneContext&) { d = s; }
};

// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quat> {
    static bool Read(const Json& j, Quat& v, LoadContext& ctx) {
        Vec3 e;
        if (!internal::ReadFloats(j, &e.x, 3, 3, ctx, "an array of 3 angles in degrees")) return false;
        v = Quat::Euler(e);
        return true;
    }
    static bool ReadCooked(CookedValue c, Quat& v, LoadContext& ctx) {
        Vec3 e;
        if (!internal::TryFloats(c, &e.x, 3, 3)) return Read(internal::ToJson(c), v, ctx);
        v = Quat::Euler(e);
        return true;
    }
    static Json Write(Quat v, const SaveContext&) {
        Vec3 e = v.EulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
    static void Copy(Quat& d, const Quat& s, const CloneContext&) { d = s; }
};

// [r, g, b] or [r, g, b, a], channels 0..1.
template <> struct FieldCodec<Rgba> {
    static bool Read(const Json& j, Rgba& v, LoadContext& ctx) {
        v.a = 1;
        return internal::ReadFloats(j, &v.r, 4, 3, ctx, "an array of 3 or 4 colour channels");
    }
    static bool ReadCooked(CookedValue c, Rgba& v, LoadContext& ctx) {
        v.a = 1;
        return internal::TryFloats(c, &v.r, 4, 3) || Read(internal::ToJson(c), v, ctx);
    }
    static Json Write(Rgba v, const SaveContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void Copy(Rgba& d, const Rgba& s, const CloneContext&) { d = s; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected an array");
        v.clear();
        v.resize(j.size());
        // Each element's name is made in the field's own buffer, not in a new string each time.
        const std::string field = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.field.assign(field);
            ctx.field += '[';
            ctx.field += std::to_string(i);
            ctx.field += ']';
            if (!FieldCodec<T>::Read(j[i], v[i], ctx)) return false;
        }
        ctx.field.assign(field);
        return true;
    }
    static bool ReadCooked(CookedValue c, std::vector<T>& v, LoadContext& ctx) {
        if (!c.IsArray()) return Read(internal::ToJson(c), v, ctx);
        v.clear();
        v.resize(c.Count());
        const std::string field = ctx.field;
        size_t i = 0;
        bool ok = c.ForEachElement([&](CookedValue e) {
            ctx.field.assign(field);
            ctx.field += '[';
            ctx.field += std::to_string(i);
            ctx.field += ']';
            return ReadField(e, v[i++], ctx);
        });
        if (!ok) return false;
        ctx.field.assign(field);
        return true;
    }
    static Json Write(const std::vector<T>& v, const SaveContext& save) {
        Json out = Json::array();
        for (const T& item : v)
            out.push_back(FieldCodec<T>::Write(item, save));
        return out;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneContext& clone) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            FieldCodec<T>::Copy(d[i], s[i], clone);
    }
};

// An object reference: {"ref": "Path/From/Root"} or null. Inside a template the path is from the
// template's root ("." is the root itself).
template <> struct FieldCodec<Weak<Object>> {
    static bool Read(const Json& j, Weak<Object>& v, LoadContext& ctx);
    static Json Write(const Weak<Object>& v, const SaveContext& save);
    static void Copy(Weak<Object>& d, const Weak<Object>& s, const CloneContext& clone);
};

// A component reference: the object's first component of that type.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Weak<T>> {
    static bool Read(const Json& j, Weak<T>& v, LoadContext& ctx) {
        v.Reset();
        std::string path;
        bool isNull = false;
        if (!internal::ReadRefPath(j, path, isNull, ctx)) return false;
        if (isNull) return true;
        internal::DeferReference(ctx, path, [&v](Object& target, LoadContext& later) {
            T* c = target.GetComponent<T>();
            if (!c)
                return later.Fail("object '" + target.Path() + "' has no component of the referenced type");
            v = WeakRef(c);
            return true;
        });
        return true;
    }
    static Json Write(const Weak<T>& v, const SaveContext& save) {
        T* c = v.Get();
        return c ? Json{{"ref", save.PathOf(c->object())}} : Json(nullptr);
    }
    static void Copy(Weak<T>& d, const Weak<T>& s, const CloneContext& clone) {
        T* c = s.Get();
        auto it = c ? clone.components.find(c) : clone.components.end();
        d = it == clone.components.end() ? s : WeakRef(static_cast<T*>(it->second));
    }
};

} // namespace Engine

// The lists of a component's or a settings struct's fields.
#include "platform/core/FieldList.h"
