/*
 * Checks a queue of preference writes that are laid over the stored values when read. Push takes
 * the writes in order and merges those it can without changing the outcome; Apply then gives one
 * key's value and ApplyAll updates a whole map. The table checks the value read as well as the
 * number of entries kept, so both a wrong merge and a missed one fail.
 */
#include "platform/storage/internal/PendingWrites.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

using namespace Engine::internal;

namespace {

// The defaults let Delete and DeleteAll be written without a number or a text.
PrefsWrite Make(PrefsWriteKind kind, const char* key, int number = 0, const char* text = "") {
    return PrefsWrite(PrefsWriteView{kind, key, number, text});
}

struct QueueCase {
    const char* name;
    std::optional<int> stored; // Coin in the file
    std::vector<PrefsWrite> writes;
    std::optional<int> coin; // Coin as the reads see it
    // Entries left in the queue after merging, not the number pushed.
    std::size_t kept;
};

class PendingQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(PendingQueue, GivesWhatTheWritesInOrderWouldAndKeepsOnlyWhatMatters) {
    const QueueCase& c = GetParam();
    PendingWrites pending;
    for (const PrefsWrite& w : c.writes)
        pending.Push(w);
    std::optional<PrefsValue> stored;
    if (c.stored) stored = PrefsValue{PrefsType::Int, *c.stored, {}};
    std::optional<PrefsValue> coin = pending.Apply("Coin", stored);
    // Stops the test on a mismatch, so the expected value below is only read when there is one.
    ASSERT_EQ(coin.has_value(), c.coin.has_value());
    if (coin) {
        EXPECT_EQ(coin->type, PrefsType::Int);
        EXPECT_EQ(coin->number, *c.coin);
    }
    EXPECT_EQ(pending.size(), c.kept);
}

using K = PrefsWriteKind;
// Additions stop at INT_MAX, which decides what may merge. INT_MAX plus 5 stays at INT_MAX and
// minus 5 then gives INT_MAX - 5; folding the two into an add of 0 would give INT_MAX, so both are
// kept. Adds of one sign can merge, since 3 and then 4 ends where 7 does. An add after a reset
// leaves two entries, because the reset must still clear the other keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingQueue,
    ::testing::Values(
        QueueCase{
            "AddsOfOneSignBecomeOne", 5, {Make(K::AddInt, "Coin", 3), Make(K::AddInt, "Coin", 4)}, 12, 1},
        QueueCase{"AddsStopAtTheLargest",
                  INT_MAX - 1,
                  {Make(K::AddInt, "Coin", 3), Make(K::AddInt, "Coin", 4)},
                  INT_MAX,
                  1},
        QueueCase{"AddsOfBothSignsStayApart",
                  INT_MAX,
                  {Make(K::AddInt, "Coin", 5), Make(K::AddInt, "Coin", -5)},
                  INT_MAX - 5,
                  2},
        QueueCase{
            "ASetAfterAddsReplacesThem", 5, {Make(K::AddInt, "Coin", 3), Make(K::SetInt, "Coin", 9)}, 9, 1},
        QueueCase{
            "AnAddAfterASetFoldsIntoIt", 5, {Make(K::SetInt, "Coin", 9), Make(K::AddInt, "Coin", 3)}, 12, 1},
        QueueCase{"AnAddAfterADeleteStartsFromZero",
                  5,
                  {Make(K::Delete, "Coin"), Make(K::AddInt, "Coin", 3)},
                  3,
                  1},
        QueueCase{"AResetDropsEverythingBefore",
                  5,
                  {Make(K::SetInt, "Skate", 2), Make(K::AddInt, "Coin", 3), Make(K::DeleteAll, "")},
                  std::nullopt,
                  1},
        QueueCase{
            "AnAddAfterAResetCountsFromZero", 5, {Make(K::DeleteAll, ""), Make(K::AddInt, "Coin", 4)}, 4, 2},
        QueueCase{"AStringCountsFromZero",
                  5,
                  {Make(K::SetString, "Coin", 0, "many"), Make(K::AddInt, "Coin", 2)},
                  2,
                  1},
        QueueCase{
            "OtherKeysLeaveItAlone", 5, {Make(K::SetInt, "Skate", 2), Make(K::Delete, "Percent")}, 5, 2}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST(PendingWrites, ListsEveryKeyAsTheWritesLeaveIt) {
    PendingWrites pending;
    pending.Push(Make(K::SetString, "Name", 0, "Rime"));
    pending.Push(Make(K::Delete, "Skate"));
    pending.Push(Make(K::AddInt, "Coin", 4));
    std::map<std::string, PrefsValue, std::less<>> entries{{"Coin", {PrefsType::Int, 1, {}}},
                                                           {"Skate", {PrefsType::Int, 2, {}}}};
    // Coin goes from 1 to 5, Skate is erased and Name is added, which leaves two entries.
    pending.ApplyAll(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries["Coin"].number, 5);
    EXPECT_EQ(entries["Name"].text, "Rime");
    // A pending delete counts as touching the key, although the key has no value afterwards.
    EXPECT_TRUE(pending.Touches("Skate"));
    EXPECT_FALSE(pending.Touches("Percent"));
}

} // namespace
