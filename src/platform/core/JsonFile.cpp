/*
 * Loads content JSON for the scene loader and turns build.json into the world's scene source. A
 * read tries the cooked form of the file first and falls back to the JSON text, which goes to a
 * plain reader and, if that declines, to the full parser. The helpers at the top serve mainly to
 * word that parser's errors with a line and column. The build list is read through the same path,
 * checked, and handed to the world as a function that builds a scene by index.
 */
#include "platform/core/Content.h"
#include "platform/core/CookedJson.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <cmath>
#include <cstdlib>

namespace Engine {

namespace {

// Content files are small; anything bigger is a mistake or an attack on the reader.
constexpr size_t kMaxContentBytes = 16 * 1024 * 1024;

std::string LineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's own words without its location prefix and without the text it last read, which
// may be anything the file holds.
std::string ParserComplaint(const std::string& what) {
    size_t start = what.find(": ");
    start = start == std::string::npos ? 0 : start + 2;
    size_t end = what.find("; last read");
    return what.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Where the first number too large for a double starts, outside strings; npos if none.
size_t FirstOverflowingNumber(std::string_view text) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < text.size() &&
                   std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos)
                ++end;
            // Copied because strtod needs a terminated string, which a view does not promise.
            std::string number(text.substr(i, end - i));
            if (std::isinf(std::strtod(number.c_str(), nullptr))) return i;
            // The loop's own ++i then lands on the first character after the number. In "[1,
            // 1e999]" the 1 is passed over this way and the result is 4.
            i = end - 1;
        }
    }
    return std::string_view::npos;
}

// Only the last extension goes: "scenes/dock.v2.json" gives "dock.v2".
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// False means the caller should read the JSON instead; only a damaged cooked file is worth a
// warning.
bool SceneLoader::OpenCooked(const std::string& path, CookedDocument& out) {
    std::string cooked = CookedJson::PathFor(path);
    if (cooked.empty()) return false;
    std::string why;
    CookedJson::Outcome outcome = CookedJson::Open(path, cooked, out, why);
    if (outcome == CookedJson::Outcome::Damaged) Warn(why + "; the JSON is read instead");
    return outcome == CookedJson::Outcome::Read;
}

bool SceneLoader::ReadJsonFile(const std::string& path, Json& out, std::string& error) {
    if (CookedDocument cooked; OpenCooked(path, cooked)) {
        out = CookedJson::ToJson(cooked.Root());
        return true;
    }
    return ReadJsonText(path, out, error);
}

bool SceneLoader::ReadJsonText(const std::string& path, Json& out, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, kMaxContentBytes, text, error)) return false;
    return ParseJson(text, path, out, error);
}

bool SceneLoader::ParseJson(std::string_view text, const std::string& file, Json& out, std::string& error) {
    // Parsed into a local, so a declined text leaves `out` untouched for the full parser, which
    // has the final say on whether the text is valid.
    if (Json plain; ReadPlainJson(text, plain)) {
        out = std::move(plain);
        return true;
    }
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 while LineAndColumn takes an offset from 0, hence the
        // subtraction; a count of 0 stays 0.
        error = file + ": " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) +
                ": malformed JSON: " + ParserComplaint(e.what());
        return false;
    } catch (const Json::exception& e) {
        // These exceptions carry no byte position, so the text is searched for the number. Id 406
        // is the JSON library's number overflow error.
        size_t at = FirstOverflowingNumber(text);
        error = file + ": " + (at == std::string_view::npos ? "" : LineAndColumn(text, at) + ": ") +
                (e.id == 406 ? "a number beyond the range of a double" : ParserComplaint(e.what()));
        return false;
    }
    return true;
}

bool SceneLoader::ReadBuildList(BuildList& out, std::string& error) {
    std::string path = Content::PathOf("build.json");
    Json j;
    if (!ReadJsonFile(path, j, error)) return false;
    // The order matters: `contains` comes before j["scenes"], because indexing a non-const object
    // would insert a missing key as null.
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty()) {
        error = path + ": field 'scenes': expected a non-empty array of scene paths";
        return false;
    }
    if (j.contains("menus") && !j["menus"].is_array()) {
        error = path + ": field 'menus': expected an array of scene paths";
        return false;
    }
    // Cleared only once the overall shape is accepted, but a bad path found below still leaves
    // `out` partly filled, so use it only on success.
    out = BuildList{};
    for (const char* key : {"scenes", "menus"}) {
        if (!j.contains(key)) continue;
        for (const Json& s : j[key]) {
            std::string ignored, why;
            if (!s.is_string() || !Content::Resolve(s.get<std::string>(), ignored, why)) {
                error = path + ": field '" + key + "': expected scene paths inside the content folder";
                return false;
            }
            out.paths.push_back(s.get<std::string>());
            out.names.push_back(BaseName(s.get<std::string>()));
        }
        // Scenes come first and are not empty, so the count is fixed on the first pass and menus
        // do not change it. With 3 scenes and 2 menus, sceneCount is 3 and the menus take indices
        // 3 and 4.
        if (out.sceneCount == 0) out.sceneCount = static_cast<int>(out.paths.size());
    }
    return true;
}

bool SceneLoader::UseBuildList(World& world, std::string& error) {
    BuildList list;
    if (!ReadBuildList(list, error)) return false;
    auto paths = list.paths;
    // The function keeps its own copy of the paths because `list` ends with this call. Its index
    // must lie within that whole list, menus included.
    world.SetSceneSource(
        list.sceneCount,
        [paths](World& w, int index, std::string& err) {
            return BuildScene(w, Content::PathOf(paths[index]), err);
        },
        list.names);
    return true;
}

} // namespace Engine
