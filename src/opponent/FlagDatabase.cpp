/*
 * Draws flag names by random index from a shared, shuffled table.
 */
#include "opponent/FlagDatabase.h"

#include "opponent/Shuffle.h"
#include "platform/core/Random.h"

void FlagDatabase::SetFlags(SharedArray<std::string> flagSprites) {
    _flagArray = std::move(flagSprites);
    ShuffleNamesArray();
    // The shuffle moves the flags, so an index remembered earlier would point at another one.
    Reset();
}

std::string FlagDatabase::GetRandomFlag() {
    int count = static_cast<int>(_flagArray->size());
    if (count == 0) return {};
    int k = RandomInt(0, count);
    // With 5 flags and 4 remembered, a draw of 4 becomes (4 + 1) % 5 = 0.
    if (_previousFlagIndex == -1)
        _previousFlagIndex = k;
    else if (k == _previousFlagIndex)
        k = (k + 1) % count;
    return (*_flagArray)[static_cast<size_t>(k)];
}

void FlagDatabase::Reset() {
    _previousFlagIndex = -1;
}

void FlagDatabase::ShuffleNamesArray() {
    ShuffleInPlace(*_flagArray);
}
