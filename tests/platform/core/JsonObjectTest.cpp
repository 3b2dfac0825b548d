#include "platform/core/FieldCodec.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
