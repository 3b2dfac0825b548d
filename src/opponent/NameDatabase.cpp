/*
 * Draws names by random index from a pool that is a separate copy of the shared table, so
 * shuffling the table reaches the pool only through FillOutList.
 */
#include "opponent/NameDatabase.h"

#include "opponent/Shuffle.h"
#include "platform/core/Random.h"

void NameDatabase::GenerateNameTable(SharedArray<std::string> names) {
    _namesTable = std::move(names);
    _namesList = std::vector<std::string>();
    FillOutList();
}

std::string NameDatabase::GetRandomName() {
    if (_namesList.size() < 3) {
        ShuffleNamesArray();
        FillOutList();
    }
    if (_namesList.empty()) return {};
    // The upper bound must be exclusive, as index size() lies past the end.
    int k = RandomInt(0, static_cast<int>(_namesList.size()));
    return _namesList[static_cast<size_t>(k)];
}

void NameDatabase::FillOutList() {
    _namesList.clear();
    _namesList.insert(_namesList.end(), _namesTable->begin(), _namesTable->end());
}

void NameDatabase::ShuffleNamesArray() {
    ShuffleInPlace(*_namesTable);
}
