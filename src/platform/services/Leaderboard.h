#pragma once

#include "platform/core/Weak.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Engine {

class Object;
class World;

// The leaderboard popup package. There is no network: the board is the player's own records per
// level (plays, wins, the fastest win in whole seconds, the most coins earned in one win), kept in
// leaderboard.json beside prefs.db, or in memory while the preference store is. Damaged records
// are one log line and a fresh start, never an error the game has to handle.
//
// Show() builds the popup in the running world as interface objects under a canvas of its own,
// drawn over every other one, and animates it on unscaled time, so it plays while the game is
// frozen. A tap on the card closes it and then runs the completion callback. The popup belongs to
// the scene: a scene load removes it, and its callback never runs. Each Show is a "leaderboard"
// trace line.
class Leaderboard {
public:
    struct Record {
        int plays = 0;
        int wins = 0;
        int bestSeconds = -1; // -1 until a timed win
        int mostCoins = 0;
    };
    // A won run for the next Show(true) to enter.
    struct Score {
        int level = 0;
        int seconds = -1; // -1 when not timed
        int coins = 0;
    };

    [[nodiscard]] static Leaderboard& Instance();

    // The run that the next Show(true) enters in the records; Show(false) drops it.
    void ReportScore(const Score& score);
    // Enters the level's end in the records, then opens the popup for the active scene's level.
    void Show(bool success, std::function<void()> onComplete = {});
    // Closes the open popup as a tap does; nothing when none is open.
    void Close();

    [[nodiscard]] std::optional<Record> Find(int level);
    [[nodiscard]] bool isShowing() const { return popup_.Get() != nullptr; }
    // The popup's root object while it is open.
    [[nodiscard]] Object* popup() const { return popup_.Get(); }
    // Where the records are kept; empty while in memory.
    [[nodiscard]] std::string path();
    // Forgets the records held in memory and any open popup.
    void ResetForTests();

private:
    // Follows the preference store: records live beside its file, and move when it does.
    void Follow();
    void Load();
    void Save();
    void Build(World& world, int level, const Record& record, bool success, bool newBest,
               std::function<void()> onComplete);

    std::string directory_; // the data folder the records were read from; empty in memory
    bool loaded_ = false;
    std::map<int, Record> records_;
    std::optional<Score> pending_;
    Weak<Object> popup_;
    std::function<void()> closing_; // the open popup's completion
};

} // namespace Engine
