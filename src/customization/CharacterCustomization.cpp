/*
 * Turns the selection into JSON text and back, and moves that text in and out of the preference
 * store. Saving writes what Serialize gives. Loading hands the stored text to FromJson, which
 * replaces the selection only once the text has parsed in full.
 */
#include "customization/CharacterCustomization.h"

#include "platform/core/Log.h"
#include "platform/storage/PreferenceStore.h"

#include <nlohmann/json.hpp>

namespace Character {

std::string CharacterCustomization::Serialize() const {
    return nlohmann::json{{"selectedOptions", selectedOptions}}.dump();
}

void CharacterCustomization::Save() const {
    Engine::PreferenceStore::Shared().SetString(kPreferenceKey, Serialize());
}

bool CharacterCustomization::Load() {
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    if (!prefs.HasKey(kPreferenceKey)) return false;
    return FromJson(prefs.GetString(kPreferenceKey));
}

bool CharacterCustomization::FromJson(std::string_view json) {
    // Parsing fills a separate object, so a throw from parse, at or get leaves the current map as
    // it was.
    CharacterCustomization read;
    try {
        read.selectedOptions =
            nlohmann::json::parse(json).at("selectedOptions").get<std::map<std::string, std::string>>();
    } catch (const nlohmann::json::exception& e) {
        Engine::Log(std::string("character customization: the stored selection is damaged, keeping the "
                                "current one (") +
                    e.what() + ")");
        return false;
    }
    selectedOptions = std::move(read.selectedOptions);
    return true;
}

std::string CharacterCustomization::ToJson() const {
    std::string text = Serialize();
    Engine::Log(text);
    return text;
}

} // namespace Character
