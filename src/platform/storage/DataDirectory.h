#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The folder the game keeps between runs (prefs.db, analytics.db).
class DataDirectory {
public:
    // The --data-dir value when one is given, else $RIMEWAY_DATA_DIR, else $XDG_DATA_HOME/rimeway,
    // else ~/.local/share/rimeway. Empty variables count as unset.
    [[nodiscard]] static std::string Resolve(std::string_view commandLineValue = {});
    // Creates the folder and its parents; false with `error` set when it cannot exist.
    static bool Create(const std::string& directory, std::string& error);
};

} // namespace Engine
