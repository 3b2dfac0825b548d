#pragma once

#include "opponent/SharedArray.h"

#include <string>

// The flags racers fly, process-wide and without instances: sprite names of pictures the renderer
// knows. The table is the name generator's own array, shuffled in place when it is handed over.
// After a reset the first draw is remembered, and later draws that land on it take the next flag
// instead, so two labels of one level never show the same flag. Main thread only.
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

    static inline SharedArray<std::string> _flagArray;
    static inline int _previousFlagIndex = -1; // the first draw since the last reset, or -1
};
