/*
 * Turns a struct's listed members into named entries, each holding functions that read, write and
 * copy that one member. A struct's static Describe fills the list once, and the FieldCodec below
 * then uses it to load the struct from JSON or cooked data, save it or clone it. A member that is
 * itself a described struct goes through the same codec, level by level. While reading, ctx.field
 * carries the dotted path of the current member, extended on the way down and put back on success.
 */
#pragma once

#include "platform/core/FieldCodec.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

// A list of fields of one component or settings struct, in their declared order.
template <class S> class FieldList {
public:
    // The member's type is known only inside these functions, so fields of different types can
    // share one vector.
    struct Entry {
        std::string name;
        std::function<bool(S&, const Json&, LoadContext&)> read;
        std::function<bool(S&, CookedValue, LoadContext&)> readCooked;
        std::function<Json(const S&, const SaveContext&)> write;
        std::function<void(S&, const S&, const CloneContext&)> copy;
    };

    // C is deduced from the member pointer and may be a base of S, so inherited members can be
    // listed too. Names must be unique, since Find stops at the first match while Write lets the
    // last one win.
    template <class V, class C>
    requires std::is_base_of_v<C, S> FieldList& Add(std::string name, V C::*member) {
        entries_.push_back(
            Entry{std::move(name),
                  [member](S& s, const Json& j, LoadContext& ctx) {
                      return FieldCodec<V>::Read(j, s.*member, ctx);
                  },
                  [member](S& s, CookedValue c, LoadContext& ctx) { return ReadField(c, s.*member, ctx); },
                  [member](const S& s, const SaveContext& save) {
                      return Json(FieldCodec<V>::Write(s.*member, save));
                  },
                  [member](S& d, const S& src, const CloneContext& clone) {
                      FieldCodec<V>::Copy(d.*member, src.*member, clone);
                  }});
        return *this;
    }

    // A count or an index of content: anything outside [lowest, highest] is an error, so the
    // loader and the validator hold content to the same range.
    template <class V, class C>
    requires std::is_base_of_v<C, S> && std::is_integral_v<V> FieldList&
    AddInRange(std::string name, V C::*member, long long lowest, long long highest) {
        // Add supplies all four functions, then the two readers of the entry just appended are
        // replaced. Writing and copying keep the plain versions, so the range is applied on
        // reading alone.
        Add(name, member);
        entries_.back().read = [member, lowest, highest](S& s, const Json& j, LoadContext& ctx) {
            return FieldCodec<V>::ReadIn(j, s.*member, lowest, highest, ctx);
        };
        entries_.back().readCooked = [member, lowest, highest](S& s, CookedValue c, LoadContext& ctx) {
            return FieldCodec<V>::ReadCookedIn(c, s.*member, lowest, highest, ctx);
        };
        return *this;
    }

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
    // The result points into entries_, so a later Add may invalidate it.
    [[nodiscard]] const Entry* Find(std::string_view name) const {
        for (const Entry& e : entries_)
            if (e.name == name) return &e;
        return nullptr;
    }

    // Reads every key of a JSON object; unknown keys are errors. `skip` names reserved keys.
    bool ReadObject(S& s, const Json& j, LoadContext& ctx,
                    std::initializer_list<std::string_view> skip = {}) const {
        if (!j.is_object()) return ctx.Fail("expected an object");
        // Copied because ReadMember overwrites ctx.field for each key. Members whose keys are
        // absent are not touched, and the first failure ends the walk with earlier members already
        // set.
        std::string outer = ctx.field;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!ReadMember(s, it.key(), it.value(), outer, ctx, skip)) return false;
        ctx.field = outer;
        return true;
    }
    // The same from a cooked object, whose members come in the same order.
    bool ReadObject(S& s, CookedValue c, LoadContext& ctx,
                    std::initializer_list<std::string_view> skip = {}) const {
        if (!c.IsObject()) return ctx.Fail("expected an object");
        std::string outer = ctx.field;
        if (!c.ForEachMember(
                [&](std::string_view key, CookedValue v) { return ReadMember(s, key, v, outer, ctx, skip); }))
            return false;
        ctx.field = outer;
        return true;
    }

private:
    template <class Value>
    bool ReadMember(S& s, std::string_view key, const Value& value, const std::string& outer,
                    LoadContext& ctx, std::initializer_list<std::string_view> skip) const {
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) return true;
        // With outer "body" and key "mass" the path becomes "body.mass"; with an empty outer it is
        // just "mass". It is set before the look-up so that ctx.field already names an unknown key
        // when Fail is called.
        ctx.field.assign(outer);
        if (!outer.empty()) ctx.field += '.';
        ctx.field += key;
        const Entry* e = Find(key);
        if (!e) return ctx.Fail("unknown field");
        if constexpr (std::is_same_v<Value, CookedValue>)
            return e->readCooked(s, value, ctx);
        else
            return e->read(s, value, ctx);
    }

    std::vector<Entry> entries_;
};

// A settings struct with a static Describe(FieldList<T>&) reads as a JSON object.
template <DescribedStruct T> struct FieldCodec<T> {
    static const FieldList<T>& Fields() {
        // Built on first use and shared from then on, so Describe runs once per type and must not
        // depend on any one object.
        static const FieldList<T> fields = [] {
            FieldList<T> f;
            T::Describe(f);
            return f;
        }();
        return fields;
    }
    static bool Read(const Json& j, T& v, LoadContext& ctx) { return Fields().ReadObject(v, j, ctx); }
    static bool ReadCooked(CookedValue c, T& v, LoadContext& ctx) { return Fields().ReadObject(v, c, ctx); }
    static Json Write(const T& v, const SaveContext& save) {
        Json out = Json::object();
        for (const auto& e : Fields().entries())
            out[e.name] = e.write(v, save);
        return out;
    }
    static void Copy(T& d, const T& s, const CloneContext& clone) {
        for (const auto& e : Fields().entries())
            e.copy(d, s, clone);
    }
};

template <class T> bool ReadField(CookedValue v, T& out, LoadContext& ctx) {
    // A codec without a ReadCooked that accepts these arguments still works: the cooked value is
    // converted to Json first and goes through its Read.
    if constexpr (requires { FieldCodec<T>::ReadCooked(v, out, ctx); })
        return FieldCodec<T>::ReadCooked(v, out, ctx);
    else
        return FieldCodec<T>::Read(internal::ToJson(v), out, ctx);
}

template <class T> bool ReadField(const Json& j, T& out, LoadContext& ctx) {
    return FieldCodec<T>::Read(j, out, ctx);
}

} // namespace Engine
