#pragma once

#include "platform/core/CookedJson.h"
#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>

namespace Engine {

// A template of an object tree, read once from a JSON file under the content folder and
// instanced with Instantiate().
struct PrefabData {
    std::string path; // relative to the content folder, as content files name it
    Json root;
    // The build's cooked form of the file, when it has a good one: then the template is built
    // from it where it lies and `root` is left empty.
    CookedDocument cooked;
};

class Prefab {
public:
    Prefab() = default;
    explicit Prefab(std::shared_ptr<const PrefabData> data) : data_(std::move(data)) {}
    [[nodiscard]] bool valid() const { return data_ != nullptr; }
    [[nodiscard]] const PrefabData* data() const { return data_.get(); }
    [[nodiscard]] std::string path() const { return data_ ? data_->path : std::string(); }

    // Reads and caches a template file; false with `error` set when it is missing or malformed.
    static bool Load(const std::string& path, Prefab& out, std::string& error);

private:
    std::shared_ptr<const PrefabData> data_;
};

// A template setting is its path: "prefabs/icicle.json".
template <> struct FieldCodec<Prefab> {
    static bool Read(const Json& j, Prefab& v, LoadContext& ctx);
    static Json Write(const Prefab& v, const SaveContext&) {
        return v.valid() ? Json(v.path()) : Json(nullptr);
    }
    static void Copy(Prefab& d, const Prefab& s, const CloneContext&) { d = s; }
};

} // namespace Engine
