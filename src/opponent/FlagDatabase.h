#pragma once

#include "opponent/SharedArray.h"

#include <string>

// The flags racers fly, process-wide and without instances: sprite names of pictures the renderer
// knows. The table is the name generator's own array, shuffled in place when it is handed over.
// After a reset the first draw is remembered, and a later draw that lands on it takes the next
// flag instead, so no later draw repeats the first one. Before any table, or from an empty one,
// a draw gives no sprite. Main thread only.
class FlagDatabase {
public:
    static void SetFlags(SharedArray<std::string> flagSprites);
    [[nodiscard]] static std::string GetRandomFlag();
    static void Reset();

    // Read-only views.
    [[nodiscard]] static const SharedArray<std::string>& table() { return _flagArray; }
    [[nodiscard]] static int previousFlagIndex() { return _previousFlagIndex; }

private:
    // Shuffles the flags, despite its name.
    static void ShuffleNamesArray();

    static inline SharedArray<std::string> _flagArray = std::make_shared<std::vector<std::string>>();
    static inline int _previousFlagIndex = -1; // the first draw since the last reset, or -1
};
