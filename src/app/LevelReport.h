#pragma once

#include <ostream>
#include <vector>

namespace Engine {
class World;
}

// One line per level end of a headless run (level, outcome, time, coins, multiplier) and a total,
// read from the level's own components once the frame that ended it is over.
class LevelReport {
public:
    struct Entry {
        int level = 0;
        bool won = false;
        int seconds = 0;
        int coins = 0;
        int multiplier = 0;
    };

    // Listens on the bus of the scene now loaded; the bus is emptied before every scene load.
    void Attach();
    // After each frame: records the level end it saw, if any, and prints its line.
    void AfterFrame(Engine::World& world, std::ostream& out);
    void PrintTotal(std::ostream& out) const;
    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

    void OnLevelEnd(bool isSuccess);

private:
    bool ended_ = false;
    bool won_ = false;
    std::vector<Entry> entries_;
};
