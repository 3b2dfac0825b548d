/*
 * Checks JSON and cooked values on their way into typed settings, and links object references. The
 * Read helpers report through LoadContext::Fail, while the Try helpers only return false and leave
 * the message to a second pass over the same value as JSON. A reference takes two steps: reading
 * it queues a closure in the context, and ResolveDeferred runs the queue, so that call must come
 * after the objects are built.
 */
#include "platform/core/FieldCodec.h"

#include "platform/core/CookedJson.h"
#include "platform/core/World.h"

#include <cmath>
#include <limits>

namespace Engine {

bool LoadContext::Fail(const std::string& what) {
    // The first error wins, so a caller that fails because an inner read failed can't hide the
    // cause.
    if (!error.empty()) return false;
    error = file;
    if (!objectPath.empty()) error += ": object '" + objectPath + "'";
    if (!component.empty()) error += ": component '" + component + "'";
    if (!field.empty()) error += ": field '" + field + "'";
    error += ": " + what;
    return false;
}

bool LoadContext::ResolveDeferred() {
    // A resolver must not defer more work: growing `deferred` here would invalidate the loop.
    for (auto& resolve : deferred)
        if (!resolve(*this)) return false;
    return true;
}

Object* LoadContext::ResolvePath(std::string_view path) const {
    if (root) {
        if (path == ".") return root;
        Transform* t = root->transform().Find(path);
        return t ? &t->object() : nullptr;
    }
    return world ? world->Find(path) : nullptr;
}

std::string SaveContext::PathOf(const Object& object) const {
    if (!root) return object.Path();
    if (&object == root) return ".";
    // Built upwards from the object, leaving the root's own name out, as ResolvePath searches
    // below it: Handle under Frame under the root gives "Frame/Handle".
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t && &t->object() != root; t = t->parent())
        path = t->object().name + "/" + path;
    return path;
}

namespace internal {

bool ReadNumber(const Json& j, double& out, LoadContext& ctx, bool integer) {
    if (!j.is_number()) return ctx.Fail(integer ? "expected an integer" : "expected a number");
    out = j.get<double>();
    if (!std::isfinite(out)) return ctx.Fail("expected a finite number");
    // A whole number written as a float passes: 3.0 is accepted, 3.5 is not.
    if (integer && out != std::floor(out)) return ctx.Fail("expected an integer");
    return true;
}

bool ReadInteger(const Json& j, long long& out, long long lowest, long long highest, LoadContext& ctx) {
    auto outside = [&] {
        return ctx.Fail("expected an integer from " + std::to_string(lowest) + " to " +
                        std::to_string(highest));
    };
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            auto u = j.get<unsigned long long>();
            // Compared before the cast, which would turn 2^64 - 1 into -1.
            if (u > static_cast<unsigned long long>(highest)) return outside();
            out = static_cast<long long>(u);
        } else {
            out = j.get<long long>();
        }
    } else {
        double d = 0;
        if (!ReadNumber(j, d, ctx, true)) return false;
        // 2^63 is the first double past the range of long long.
        if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return outside();
        out = static_cast<long long>(d);
    }
    if (out < lowest || out > highest) return outside();
    return true;
}

// `out` must have room for `count` floats in a row. A shorter array leaves the rest as they were,
// which is how a three-channel colour keeps the alpha of 1 its codec set beforehand.
bool ReadFloats(const Json& j, float* out, size_t count, size_t minimum, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() < minimum || j.size() > count)
        return ctx.Fail(std::string("expected ") + what);
    for (size_t i = 0; i < j.size(); ++i) {
        double d = 0;
        if (!j[i].is_number() || !std::isfinite(d = j[i].get<double>()) ||
            std::fabs(d) > std::numeric_limits<float>::max())
            return ctx.Fail(std::string("expected ") + what);
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool ReadRefPath(const Json& j, std::string& path, bool& isNull, LoadContext& ctx) {
    isNull = j.is_null();
    if (isNull) return true;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
        return ctx.Fail("expected null or {\"ref\": \"path\"}");
    path = j["ref"].get<std::string>();
    return true;
}

void DeferReference(LoadContext& ctx, std::string path, std::function<bool(Object&, LoadContext&)> bind) {
    // The names are copied because `ctx` will have moved on to other fields by the time this runs;
    // restoring them makes a late error name the place that held the reference.
    ctx.deferred.push_back([path = std::move(path), bind = std::move(bind), field = ctx.field,
                            objectPath = ctx.objectPath, component = ctx.component](LoadContext& later) {
        later.field = field;
        later.objectPath = objectPath;
        later.component = component;
        Object* target = later.ResolvePath(path);
        if (!target) return later.Fail("no object at path '" + path + "'");
        return bind(*target, later);
    });
}

Json ToJson(CookedValue value) {
    return CookedJson::ToJson(value);
}

bool TryInteger(CookedValue v, long long& out, long long lowest, long long highest) {
    long long n = 0;
    if (v.tag() == CookedValue::kInteger) {
        n = static_cast<long long>(v.Bits());
    } else if (v.tag() == CookedValue::kUnsigned) {
        // A negative `highest` would become a huge unsigned number in the cast and let everything
        // through, so it is ruled out first.
        if (highest < 0 || v.Bits() > static_cast<unsigned long long>(highest)) return false;
        n = static_cast<long long>(v.Bits());
    } else {
        return false;
    }
    if (n < lowest || n > highest) return false;
    out = n;
    return true;
}

bool TryNumber(CookedValue v, double& out) {
    if (!v.IsNumber()) return false;
    out = v.AsDouble();
    return std::isfinite(out);
}

// False can come after some floats were already written, so `out` is not to be used then.
bool TryFloats(CookedValue v, float* out, size_t count, size_t minimum) {
    if (!v.IsArray() || v.Count() < minimum || v.Count() > count) return false;
    size_t i = 0;
    return v.ForEachElement([&](CookedValue e) {
        double d = 0;
        if (!TryNumber(e, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out[i++] = static_cast<float>(d);
        return true;
    });
}

} // namespace internal

bool FieldCodec<Weak<Object>>::Read(const Json& j, Weak<Object>& v, LoadContext& ctx) {
    v.Reset();
    std::string path;
    bool isNull = false;
    if (!internal::ReadRefPath(j, path, isNull, ctx)) return false;
    if (isNull) return true;
    // Holds the address of `v`, not a copy: the field must stay where it is until ResolveDeferred
    // has run. The vector codec sizes its vector before reading elements for this to hold.
    internal::DeferReference(ctx, path, [&v](Object& target, LoadContext&) {
        v = target.weak();
        return true;
    });
    return true;
}

Json FieldCodec<Weak<Object>>::Write(const Weak<Object>& v, const SaveContext& save) {
    Object* o = v.Get();
    return o ? Json{{"ref", save.PathOf(*o)}} : Json(nullptr);
}

void FieldCodec<Weak<Object>>::Copy(Weak<Object>& d, const Weak<Object>& s, const CloneContext& clone) {
    Object* o = s.Get();
    // A target inside the copied subtree is swapped for its copy, and one outside stays shared
    // with the original. The map must therefore be filled before fields are copied.
    auto it = o ? clone.objects.find(o) : clone.objects.end();
    d = it == clone.objects.end() ? s : it->second->weak();
}

} // namespace Engine
