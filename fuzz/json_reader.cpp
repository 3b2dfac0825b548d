// The quick JSON reader and the cooked form on any text: what the reader takes must be exactly
// nlohmann's value, and a value's cooked form must read back as that value. An input that is a
// form itself ("RWCJ...") is read as one, which must end in a value or a refusal, never a crash.
#include "Scratch.h"
#include "platform/core/CookedJson.h"
#include "platform/core/JsonReader.h"

#include <cstdlib>
#include <string>

namespace {

bool Same(const Engine::Json& a, const Engine::Json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
            if (it.key() != jt.key() || !Same(it.value(), jt.value())) return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    // NaN never comes from text; a double's bits are compared through ==.
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = AsText(data, size);
    const Scratch& folder = Scratch::Shared();
    const std::string source = folder.str() + "/s.json", cooked = folder.str() + "/s.json.cooked";
    folder.Empty();
    folder.Write("s.json", "{}");
    std::string error;
    Engine::Json read;
    if (text.substr(0, 4) == "RWCJ") {
        folder.Write("s.json.cooked", text);
        (void)Engine::CookedJson::Read(source, cooked, read, error);
        return 0;
    }
    Engine::Json quick;
    if (!Engine::ReadPlainJson(text, quick)) return 0;
    Engine::Json reference = Engine::Json::parse(text, nullptr, false);
    if (reference.is_discarded() || !Same(quick, reference)) std::abort();
    if (!Engine::CookedJson::Write(source, quick, cooked, error)) return 0; // nested too deep
    if (Engine::CookedJson::Read(source, cooked, read, error) != Engine::CookedJson::Outcome::Read ||
        !Same(read, quick))
        std::abort();
    return 0;
}
