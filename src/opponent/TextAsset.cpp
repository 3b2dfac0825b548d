/*
 * Turns a content path into a string that copies of the asset share, and lets a JSON field hold
 * that path.
 */
#include "opponent/TextAsset.h"

#include "platform/core/Content.h"
#include "platform/core/Files.h"

const std::string& TextAsset::text() const {
    // Static, so the returned reference stays valid for an asset with no content.
    static const std::string empty;
    return content ? *content : empty;
}

bool TextAsset::Load(const std::string& path, TextAsset& out, std::string& error) {
    constexpr size_t kMaxTextBytes = 4 * 1024 * 1024;
    std::string file, text;
    if (!Engine::Content::Resolve(path, file, error) ||
        !Engine::ReadWholeFile(file, kMaxTextBytes, text, error))
        return false;
    // Reached only when both steps above succeeded, so a failed load leaves `out` as it was.
    out.path = path;
    out.content = std::make_shared<const std::string>(std::move(text));
    return true;
}

namespace Engine {

bool FieldCodec<TextAsset>::Read(const Json& j, TextAsset& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = TextAsset{};
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected the path of a text file");
    std::string error;
    if (!TextAsset::Load(j.get<std::string>(), v, error)) return ctx.Fail(error);
    return true;
}

} // namespace Engine
