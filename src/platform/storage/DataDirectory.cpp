#include "platform/storage/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDirectory() {
    if (std::string home = Variable("HOME"); !home.empty()) return home;
    // A service or a bare container may run without HOME; the password entry still knows it.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

} // namespace

std::string DataDirectory::Resolve(std::string_view commandLineValue) {
    if (!commandLineValue.empty()) return std::string(commandLineValue);
    if (std::string dir = Variable("RIMEWAY_DATA_DIR"); !dir.empty()) return dir;
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = Variable("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return xdg + "/rimeway";
    return HomeDirectory() + "/.local/share/rimeway";
}

bool DataDirectory::Create(const std::string& directory, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!ec && std::filesystem::is_directory(directory, ec)) return true;
    error = "cannot create data directory " + directory + (ec ? ": " + ec.message() : ": not a directory");
    return false;
}

} // namespace Engine
