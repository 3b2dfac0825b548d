#pragma once

#include "platform/core/FieldCodec.h"

#include <memory>
#include <vector>

// An array that several owners hold at once: the name generator's arrays are the very tables
// that the identity databases shuffle and draw from, not copies of them.
template <class T> using SharedArray = std::shared_ptr<std::vector<T>>;

namespace Engine {

// Reads and writes as a plain JSON array. A deep copy of an object gets an array of its own.
template <class T> struct FieldCodec<std::shared_ptr<std::vector<T>>> {
    static bool Read(const Json& j, std::shared_ptr<std::vector<T>>& v, LoadContext& ctx) {
        auto items = std::make_shared<std::vector<T>>();
        if (!FieldCodec<std::vector<T>>::Read(j, *items, ctx)) return false;
        v = std::move(items);
        return true;
    }
    static bool ReadCooked(CookedValue c, std::shared_ptr<std::vector<T>>& v, LoadContext& ctx) {
        auto items = std::make_shared<std::vector<T>>();
        if (!FieldCodec<std::vector<T>>::ReadCooked(c, *items, ctx)) return false;
        v = std::move(items);
        return true;
    }
    static Json Write(const std::shared_ptr<std::vector<T>>& v, const SaveContext& save) {
        return v ? FieldCodec<std::vector<T>>::Write(*v, save) : Json::array();
    }
    static void Copy(std::shared_ptr<std::vector<T>>& d, const std::shared_ptr<std::vector<T>>& s,
                     const CloneContext& clone) {
        d = std::make_shared<std::vector<T>>();
        if (s) FieldCodec<std::vector<T>>::Copy(*d, *s, clone);
    }
};

} // namespace Engine
