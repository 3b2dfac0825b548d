/*
 * A recursive walk of the content folder feeds each regular `.json` file through ReadWholeFile,
 * ParseJson and CookedJson::Write. Paths are made relative to the content folder first, so
 * FileName gives a source its place under the output directory. One std::error_code carries
 * failures of the walk and of directory creation, and both end the run, whereas a bad source only
 * skips its own file.
 */
#include "CookCommand.h"

#include "platform/core/Content.h"
#include "platform/core/CookedJson.h"
#include "platform/core/Files.h"
#include "platform/core/SceneLoader.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

int RunCook(const std::string& directory, std::ostream& out, std::ostream& err) {
    const fs::path content = Engine::Content::Directory();
    std::error_code ec;
    int cooked = 0;
    for (auto it = fs::recursive_directory_iterator(content, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::string relative = it->path().lexically_relative(content).generic_string();
        fs::path target = fs::path(directory) / Engine::CookedJson::FileName(relative);
        std::string source = it->path().string(), text, error;
        Engine::Json value;
        if (!Engine::ReadWholeFile(source, 16 * 1024 * 1024, text, error) ||
            !Engine::SceneLoader::ParseJson(text, source, value, error)) {
            std::error_code ignored;
            fs::remove(target, ignored);
            err << "rimeway-edit: not cooked: " << error << "\n";
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec || !Engine::CookedJson::Write(source, value, target.string(), error)) {
            err << "rimeway-edit: " << (ec ? target.string() + ": " + ec.message() : error) << "\n";
            return 2;
        }
        ++cooked;
    }
    // The loop also stops when opening the folder or stepping onwards fails, so `ec` tells that
    // apart from a finished walk.
    if (ec) {
        err << "rimeway-edit: " << content.string() << ": " << ec.message() << "\n";
        return 2;
    }
    out << cooked << " content files cooked into " << directory << "\n";
    return 0;
}
