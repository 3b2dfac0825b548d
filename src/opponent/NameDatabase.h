#pragma once

#include "opponent/SharedArray.h"

#include <string>
#include <vector>

// The made-up racer names, process-wide and without instances. Each level's NameGenerator hands
// over its shuffled array on start; that array becomes the table itself, shared and not copied,
// so a reshuffle here reorders the generator's array too. Names are drawn from a pool refilled
// from the table, with replacement: a name stays in the pool after it is drawn. A pool under three
// names is reshuffled and refilled before every draw. The tables outlive scenes; the next
// level's generator replaces them. Before any table, or from an empty one, a draw gives an
// empty name. Main thread only.
class NameDatabase {
public:
    static void GenerateNameTable(SharedArray<std::string> names);
    [[nodiscard]] static std::string GetRandomName();

    // Read-only views of the two lists.
    [[nodiscard]] static const SharedArray<std::string>& table() { return _namesTable; }
    [[nodiscard]] static const std::vector<std::string>& pool() { return _namesList; }

private:
    static void FillOutList();
    static void ShuffleNamesArray();

    static inline SharedArray<std::string> _namesTable = std::make_shared<std::vector<std::string>>();
    static inline std::vector<std::string> _namesList;
};
