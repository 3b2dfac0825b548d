/*
 * Splits the name text into lines, shuffles them and hands the array, with the flag array, to the
 * two databases. The work runs once per component, whichever of Start and FillTablesOf comes
 * first.
 */
#include "opponent/NameGenerator.h"

#include "opponent/FlagDatabase.h"
#include "opponent/NameDatabase.h"
#include "opponent/Shuffle.h"
#include "platform/core/World.h"

namespace {

SharedArray<std::string> SplitLines(const std::string& text) {
    auto lines = std::make_shared<std::vector<std::string>>();
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // What follows the last newline is pushed even when empty, so an empty text gives one
            // empty name, not an empty array.
            lines->push_back(text.substr(start));
            return lines;
        }
        lines->push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

void NameGenerator::Start() {
    FillTables();
}

void NameGenerator::FillTablesOf(Engine::World& world) {
    if (NameGenerator* generator = world.FindObjectOfType<NameGenerator>()) generator->FillTables();
}

void NameGenerator::FillTables() {
    if (filled_) return;
    filled_ = true;
    namesArray = SplitLines(namesListTextAsset.text());
    ShuffleInPlace(*namesArray);
    NameDatabase::GenerateNameTable(namesArray);
    if (!flagsArray) flagsArray = std::make_shared<std::vector<std::string>>();
    FlagDatabase::SetFlags(flagsArray);
}
