/*
 * Runs the leaderboard through wins, losses, relaunches and bad record files, checking the stored
 * records and the popup built from them. A run is handed over with ReportScore and only takes
 * effect at the following Show, which counts the play for the level the world has open and writes
 * the records. The board and the preference store are shared by the whole process, so each test
 * starts with a DataFolder that points them at an empty folder and resets them again at the end.
 * The DataFolder is declared before the World and therefore outlives it.
 */
#include "platform/services/Leaderboard.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using Engine::Leaderboard;
using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;

namespace {

// A data folder of its own, with the preference store opened in it as a launch does.
class DataFolder {
public:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rimeway-board-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so the string holds the real folder
        // name only after this call.
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
        path_ = pattern;
        Launch();
    }
    ~DataFolder() {
        // The store is closed and the board reset before the folder goes, so neither carries this
        // test's state into the next one. The error_code overload keeps a failed removal from
        // throwing out of a destructor.
        PreferenceStore::CloseShared();
        Leaderboard::Instance().ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A new run of the game: nothing is remembered but the files.
    void Launch() {
        PreferenceStore::CloseShared();
        Leaderboard::Instance().ResetForTests();
        PreferenceStore::Open(path_.string());
    }
    [[nodiscard]] std::filesystem::path Records() const { return path_ / "leaderboard.json"; }

private:
    std::filesystem::path path_;
};

// A world whose scene is level `level` of the build.
void OpenLevel(World& world, int level) {
    // The callback builds nothing and reports success, so a level loads as an empty scene and only
    // its number matters to the board.
    world.SetSceneSource(5, [](World&, int, std::string&) { return true; });
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test carries on after it.
    ASSERT_TRUE(world.LoadSceneNow(level, error)) << error;
}

void RunFor(World& world, double seconds) {
    // Adding 0.5 rounds to the nearest whole frame before the cast cuts off the fraction: 0.5
    // seconds gives 30.5 and so 30 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
        world.Frame(1.0f / 60);
}

std::string TextOf(Object& popup, const char* path) {
    Engine::Transform* t = popup.transform().Find(path);
    // An absent node gives a text that matches no expectation, so the check fails with a readable
    // message instead of following a null pointer.
    return t ? t->object().GetComponent<Engine::Text>()->text : "(missing)";
}

TEST(Leaderboard, KeepsTheFastestWinAndTheMostCoinsOfEachLevelAcrossLaunches) {
    DataFolder data;
    Leaderboard& board = Leaderboard::Instance();
    {
        World world;
        OpenLevel(world, 2);
        // The values are level, seconds and coins.
        board.ReportScore({2, 40, 12});
        board.Show(true);
        board.ReportScore({2, 31, 5});
        board.Show(true);
        board.Show(false);
        board.ReportScore({2, 50, 30});
        board.Show(true);
    }
    ASSERT_TRUE(std::filesystem::exists(data.Records()));
    // Forgets what the board holds in memory, so the Find below can only answer from the file.
    data.Launch();
    auto record = board.Find(2);
    ASSERT_TRUE(record.has_value());
    // Three wins and one loss make four plays. The best time comes from the second win (31
    // seconds, 5 coins) and the most coins from the third (50 seconds, 30 coins): the two records
    // are kept independently and need not come from one run.
    EXPECT_EQ(record->plays, 4);
    EXPECT_EQ(record->wins, 3);
    EXPECT_EQ(record->bestSeconds, 31);
    EXPECT_EQ(record->mostCoins, 30);
    EXPECT_FALSE(board.Find(1).has_value());
}

TEST(Leaderboard, AScoreCountsOnlyForTheWinOfItsOwnLevel) {
    DataFolder data;
    Leaderboard& board = Leaderboard::Instance();
    World world;
    OpenLevel(world, 1);
    board.ReportScore({1, 20, 9});
    board.Show(false); // a loss drops the reported run
    board.Show(true);
    board.ReportScore({3, 10, 99}); // another level's run
    board.Show(true);
    auto record = board.Find(1);
    ASSERT_TRUE(record.has_value());
    // Both wins count although neither has a score of its own: the first run was dropped by the
    // loss and the second belongs to level 3. The time therefore stays at -1, meaning none, and
    // the coins at 0.
    EXPECT_EQ(record->wins, 2);
    EXPECT_EQ(record->bestSeconds, -1);
    EXPECT_EQ(record->mostCoins, 0);
}

TEST(Leaderboard, CountsInTheRecordsStopAtTheEndsOfInt) {
    DataFolder data;
    {
        std::ofstream out(data.Records());
        // Covers a count already at the top of int, a double and an integer far beyond it,
        // negatives below what each field allows, and two keys that cannot be level numbers: one
        // is text, the other does not fit an int.
        out << R"({"levels": {"1": {"plays": 2147483647, "wins": 1e300, "bestSeconds": -7, "mostCoins": -3},
                              "2": {"plays": 99999999999, "wins": -1},
                              "level three": {"plays": 1}, "99999999999": {"plays": 1}}})";
    }
    World world;
    OpenLevel(world, 1);
    Leaderboard& board = Leaderboard::Instance();
    board.Show(true);
    auto one = board.Find(1);
    ASSERT_TRUE(one.has_value());
    // The win just shown would add one to a count already at 2147483647, so the addition has to
    // stop there rather than overflow.
    EXPECT_EQ(one->plays, INT_MAX);
    EXPECT_EQ(one->wins, INT_MAX);
    // No score was reported for this win, so these are the loaded values after limiting: -7
    // becomes -1, the mark for no time, and -3 becomes 0.
    EXPECT_EQ(one->bestSeconds, -1);
    EXPECT_EQ(one->mostCoins, 0);
    auto two = board.Find(2);
    ASSERT_TRUE(two.has_value()) << "a key that is no level leaves the other records alone";
    EXPECT_EQ(two->plays, INT_MAX);
    EXPECT_EQ(two->wins, 0);
}

TEST(Leaderboard, DamagedRecordsAreOneLogLineAndAFreshStart) {
    DataFolder data;
    {
        std::ofstream out(data.Records());
        // The text breaks off where a value should follow, so it cannot be parsed as JSON.
        out << "{\"levels\": {\"1\": {\"wins\": ";
    }
    World world;
    OpenLevel(world, 1);
    testing::internal::CaptureStderr();
    // The first Find after a reset is what loads the records, so the capture has to be running
    // before it.
    auto before = Leaderboard::Instance().Find(1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(before.has_value());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("leaderboard.json"), std::string::npos) << log;

    Leaderboard::Instance().ReportScore({1, 25, 4});
    Leaderboard::Instance().Show(true);
    std::ifstream in(data.Records());
    // The parse throws if the damaged text is still there, so getting past it shows the win
    // replaced the whole file.
    nlohmann::json saved = nlohmann::json::parse(in);
    EXPECT_EQ(saved["levels"]["1"]["bestSeconds"], 25);
}

TEST(Leaderboard, PopupShowsTheRecordsOverTheGameWhileFrozenAndATapOnTheCardClosesIt) {
    DataFolder data;
    World world;
    OpenLevel(world, 3);
    Object& game = world.CreateObject("GameCanvas");
    game.AddComponent<Engine::Canvas>();
    game.AddComponent<Engine::RectTransform>();
    game.AddComponent<Engine::GraphicRaycaster>();
    // Scaled time stands still from here on, as in a paused game; the popup has to open, take taps
    // and close regardless.
    world.time().timeScale = 0;
    int completed = 0;
    Leaderboard& board = Leaderboard::Instance();
    board.ReportScore({3, 83, 120});
    board.Show(true, [&] { ++completed; });
    ASSERT_TRUE(board.isShowing());
    Object& popup = *board.popup();
    EXPECT_GT(popup.GetComponent<Engine::Canvas>()->sortingOrder,
              game.GetComponent<Engine::Canvas>()->sortingOrder);
    EXPECT_EQ(TextOf(popup, "Card/Header/Title"), "LEVEL 3 CLEARED");
    // 83 seconds are one minute and 23 seconds.
    EXPECT_EQ(TextOf(popup, "Card/BestTime/Value"), "1:23");
    EXPECT_EQ(TextOf(popup, "Card/MostCoins/Value"), "120");
    EXPECT_EQ(TextOf(popup, "Card/Wins/Value"), "1 of 1");
    EXPECT_NE(popup.transform().Find("Card/NewBest"), nullptr);

    RunFor(world, 1);
    Object& card = popup.transform().Find("Card")->object();
    EXPECT_NEAR(card.transform().localScale().x, 1, 1e-4) << "it opens on unscaled time";
    auto& input = world.System<Engine::Input>();
    // Press and release go into separate frames at the same point, so the input system sees a full
    // tap. The events are stamped with unscaled time because scaled time does not move.
    auto tap = [&](Vec2 at) {
        input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::Down, at});
        world.Frame(1.0f / 60);
        input.Queue({world.time().unscaledTime, Engine::PointerEvent::Kind::Up, at});
        world.Frame(1.0f / 60);
    };
    tap({270, 920}); // above the card
    EXPECT_TRUE(board.isShowing());
    tap({270, 440});
    EXPECT_FALSE(board.isShowing());
    // The board stops showing at the tap, but the popup object may need some frames to close; its
    // removal and the single callback are checked after half a second.
    RunFor(world, 0.5);
    EXPECT_EQ(world.Find("LeaderboardPopup"), nullptr);
    EXPECT_EQ(completed, 1);
}

TEST(Leaderboard, ALossShowsTheRecordsWithoutAnEntryOrABadge) {
    DataFolder data;
    World world;
    OpenLevel(world, 1);
    Leaderboard& board = Leaderboard::Instance();
    board.ReportScore({1, 42, 7});
    board.Show(true);
    board.Close();
    board.Show(false);
    Object& popup = *board.popup();
    EXPECT_EQ(TextOf(popup, "Card/Header/Title"), "LEVEL 1 RECORDS");
    EXPECT_EQ(TextOf(popup, "Card/BestTime/Value"), "0:42");
    // The loss adds a play but no win, so one of one becomes one of two, while the best time stays
    // at 42 seconds.
    EXPECT_EQ(TextOf(popup, "Card/Wins/Value"), "1 of 2");
    EXPECT_EQ(popup.transform().Find("Card/NewBest"), nullptr);
}

} // namespace
