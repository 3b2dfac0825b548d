#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Character {

// The dresser's selection, category id to option id, and its JSON form in the preference store
// under "CharacterCustomization": {"selectedOptions": {"Hat": "Hat_2", ...}}.
class CharacterCustomization {
public:
    std::map<std::string, std::string> selectedOptions;

    static constexpr const char* kPreferenceKey = "CharacterCustomization";

    void Save() const;
    // Takes the stored selection. A missing or damaged one keeps this selection, and damage is
    // one log line; false in both cases.
    bool Load();
    bool FromJson(std::string_view json);
    // Writes the JSON text to the log and returns it.
    std::string ToJson() const;
    [[nodiscard]] std::string Serialize() const;
};

} // namespace Character
