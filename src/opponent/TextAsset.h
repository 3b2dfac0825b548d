#pragma once

#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>

// A text file of the content folder, read whole when the content that names it loads, so a
// missing file is a load error naming the field. Content gives its path under the content
// folder ("names.txt"); null leaves it empty. Copies share the text.
struct TextAsset {
    std::string path;
    std::shared_ptr<const std::string> content;

    [[nodiscard]] const std::string& text() const;
    // Reads `path` under the content folder; false with `error` set when it cannot.
    static bool Load(const std::string& path, TextAsset& out, std::string& error);
};

namespace Engine {

template <> struct FieldCodec<TextAsset> {
    static bool Read(const Json& j, TextAsset& v, LoadContext& ctx);
    static Json Write(const TextAsset& v, const SaveContext&) {
        return v.path.empty() ? Json(nullptr) : Json(v.path);
    }
    static void Copy(TextAsset& d, const TextAsset& s, const CloneContext&) { d = s; }
};

} // namespace Engine
