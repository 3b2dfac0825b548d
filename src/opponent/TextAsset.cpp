#include "opponent/TextAsset.h"

#include "platform/core/Content.h"

#include <fstream>
#include <sstream>

const std::string& TextAsset::text() const {
    static const std::string empty;
    return content ? *content : empty;
}

bool TextAsset::Load(const std::string& path, TextAsset& out, std::string& error) {
    std::ifstream in(Engine::Content::PathOf(path), std::ios::binary);
    if (!in) {
        error = "cannot read the text file '" + path + "'";
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    out.path = path;
    out.content = std::make_shared<const std::string>(whole.str());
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
