#include "app/AllocationCounter.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/JsonReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Engine::Json;

// Content values walk and write their members as a std::map of them did: nlohmann's own json is
// the reference, text for text.
TEST(JsonObject, MembersKeepTheOrderOfAMap) {
    const char* texts[] = {
        R"({"b": 1, "a": 2, "c": {"z": [1, {"y": 0, "x": 1}], "Z": null}})",
        R"({"name": "x", "components": [], "children": [], "active": false, "": 1, "name2": 2})",
        R"({"k": 1, "k": 2, "j": 3})",
        R"({"\u00e9": 1, "e": 2, "E": 3, "ee": 4, "e\u0000": 5})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Json ours = Json::parse(text);
        nlohmann::json reference = nlohmann::json::parse(text);
        EXPECT_EQ(ours.dump(), reference.dump());
        std::string keys, referenceKeys;
        for (auto it = ours.begin(); it != ours.end(); ++it)
            keys += it.key() + ",";
        for (auto it = reference.begin(); it != reference.end(); ++it)
            referenceKeys += it.key() + ",";
        EXPECT_EQ(keys, referenceKeys);
    }
}

TEST(JsonObject, FindsAddsAndRemovesByKey) {
    Json j = Json::object();
    j["m"] = 1;
    j["a"] = 2;
    j["z"] = 3;
    j["m"] = 4;
    EXPECT_EQ(j.dump(), R"({"a":2,"m":4,"z":3})");
    EXPECT_TRUE(j.contains("a"));
    EXPECT_FALSE(j.contains("b"));
    EXPECT_EQ(j.at("z"), 3);
    EXPECT_THROW((void)j.at("b"), Json::out_of_range);
    ASSERT_NE(Engine::MemberOf(j, "m"), nullptr);
    EXPECT_EQ(*Engine::MemberOf(j, "m"), 4);
    EXPECT_EQ(Engine::MemberOf(j, "q"), nullptr);
    EXPECT_EQ(Engine::MemberOf(Json::array({1}), "m"), nullptr);
    EXPECT_EQ(j.erase("m"), 1u);
    EXPECT_EQ(j.erase("m"), 0u);
    j.update(Json{{"b", 5}, {"a", 6}});
    EXPECT_EQ(j.dump(), R"({"a":6,"b":5,"z":3})");
    EXPECT_EQ(j, Json::parse(R"({"z": 3, "b": 5, "a": 6})"));
}

// A level's values are let go before the next level's are read: a second tree of the same
// shape reuses the first one's blocks and asks the heap for nothing, where nlohmann's own json
// asks for each container again. Short keys and strings only, which live inside their string,
// and lists small enough to be one block.
TEST(JsonObject, ValuesLetGoAreMadeAgainWithoutTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitised builds take every block from the heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "sanitised builds take every block from the heap";
#endif
#endif
    auto secondRound = [](auto tree) {
        using Tree = decltype(tree);
        std::uint64_t asked = 0;
        for (int round = 0; round < 2; ++round) {
            std::uint64_t before = HeapAllocationCount();
            {
                // Made member by member, as the readers make values (an initializer list
                // leaves temporaries whose teardown asks the heap for a stack).
                Tree level = Tree::array();
                for (int i = 0; i < 30; ++i) {
                    Tree& coin = level.emplace_back(Tree::object());
                    coin["name"] = "coin";
                    Tree& position = coin["position"] = Tree::array();
                    for (double axis : {double(i), 0.5, -double(i)})
                        position.push_back(axis);
                    coin["components"] = Tree::array();
                    coin["components"].push_back("x");
                }
                EXPECT_EQ(level.size(), 30u);
                // As the loader lets a level go, for the same reason.
                if constexpr (std::is_same_v<Tree, Json>) Engine::ReleaseJson(level);
            }
            asked = HeapAllocationCount() - before;
        }
        return asked;
    };
    EXPECT_EQ(secondRound(Json()), 0u);
    EXPECT_GT(secondRound(nlohmann::json()), 100u);
}

} // namespace
