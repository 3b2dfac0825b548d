/*
 * Parses pointer scripts from text and checks the events they yield, or the exact message a
 * malformed one gives. Parse either fills the script or returns false with an error that starts
 * with the name it was given and the number of the offending line. QueueAll then passes the events
 * to an Input, scaled from the script's 540 by 960 pixels to that Input's screen, and the next
 * frame applies those that are due.
 */
#include "platform/input/ScriptedInput.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Engine;

namespace {

TEST(ScriptedInput, ReadsEventsSkippingCommentsAndBlankLines) {
    ScriptedInput script;
    std::string error;
    // The text mixes what the parser has to accept: a tab between fields, leading spaces, a
    // carriage return before the newline, comments after an event, two events at the same time and
    // a last line without a newline.
    ASSERT_TRUE(script.Parse("# time event x y\n"
                             "\n"
                             "0.50\tdown 270 480   # finger lands\r\n"
                             "  0.55 move 270.5 492\n"
                             "0.55 up 270 492\n"
                             "0.70 focus-lost # another window",
                             "s.txt", error))
        << error;
    // Asserted, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(script.events().size(), 4u);
    // A focus-lost line has just two fields, with no position.
    EXPECT_EQ(script.events()[3].kind, PointerEvent::Kind::FocusLost);
    EXPECT_DOUBLE_EQ(script.events()[3].time, 0.7);
    EXPECT_EQ(script.events()[0].kind, PointerEvent::Kind::Down);
    EXPECT_DOUBLE_EQ(script.events()[0].time, 0.5);
    EXPECT_EQ(script.events()[1].position, Vec2(270.5f, 492));
    EXPECT_EQ(script.events()[2].kind, PointerEvent::Kind::Up);
}

struct BadCase {
    const char* name;
    const char* text;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

class ScriptedInputErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(ScriptedInputErrors, NameTheFileTheLineAndTheFault) {
    ScriptedInput script;
    std::string error;
    EXPECT_FALSE(script.Parse(GetParam().text, "in.txt", error));
    EXPECT_EQ(error, GetParam().error);
    // Nothing is kept from a failed parse, not even good lines before the fault: in TimeGoesBack
    // the first line is a valid down, yet no event remains.
    EXPECT_TRUE(script.events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedInputErrors,
    ::testing::Values(
        BadCase{"TooFewFields", "0 down 1 1\n0.1 move 1\n",
                "in.txt:2: expected 'time event x y', found 3 fields"},
        BadCase{"TooManyFields", "0 down 1 1 1\n", "in.txt:1: expected 'time event x y', found 5 fields"},
        BadCase{"TimeNotANumber", "# c\nsoon down 1 1\n",
                "in.txt:2: time 'soon' is not a number of seconds (0 or more)"},
        BadCase{"NegativeTime", "-1 down 1 1\n",
                "in.txt:1: time '-1' is not a number of seconds (0 or more)"},
        BadCase{"TimeGoesBack", "0.5 down 1 1\n0.4 up 1 1\n",
                "in.txt:2: time 0.4 is before the previous event's"},
        BadCase{"UnknownEvent", "0 tap 1 1\n",
                "in.txt:1: unknown event 'tap' (expected down, move, up or focus-lost)"},
        BadCase{"EventNamesAreLowerCase", "0 Down 1 1\n",
                "in.txt:1: unknown event 'Down' (expected down, move, up or focus-lost)"},
        BadCase{"MoveWithoutDown", "\n\n0 move 1 1\n", "in.txt:3: move without a preceding down"},
        BadCase{"UpAfterRelease", "0 down 1 1\n1 up 1 1\n2 up 1 1\n",
                "in.txt:3: up without a preceding down"},
        BadCase{"DoubleDown", "0 down 1 1\n1 down 1 1\n", "in.txt:2: down while the pointer is already down"},
        BadCase{"XOffScreen", "0 down 541 1\n", "in.txt:1: x '541' is not a pixel column from 0 to 540"},
        BadCase{"YOffScreen", "0 down 1 1e9\n", "in.txt:1: y '1e9' is not a pixel row from 0 to 960"},
        BadCase{"YWithUnit", "0 down 1 12px\n", "in.txt:1: y '12px' is not a pixel row from 0 to 960"},
        BadCase{"FocusLostWithAPosition", "0 focus-lost 1 1\n",
                "in.txt:1: expected 'time focus-lost', found 4 fields"},
        BadCase{"FocusLostBackInTime", "1 down 1 1\n0.5 focus-lost\n",
                "in.txt:2: time 0.5 is before the previous event's"},
        BadCase{"XNotANumber", "0 down nan 1\n", "in.txt:1: x 'nan' is not a pixel column from 0 to 540"}));

TEST(ScriptedInput, AMissingFileIsNamed) {
    ScriptedInput script;
    std::string error;
    EXPECT_FALSE(script.Load("no/such/input.txt", error));
    // The failure comes before any line is read, so the message has no line number.
    EXPECT_EQ(error, "no/such/input.txt: cannot read the input script");
}

TEST(ScriptedInput, QueuesScaledToTheInputsScreen) {
    World world;
    Input& input = world.System<Input>();
    input.SetScreenSize(1080, 1920);
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 down 270 480\n0.01 move 270 528\n", "s", error)) << error;
    script.QueueAll(input);
    world.Frame(1.0f / 60);
    // The screen is twice the script's size both ways: 270 becomes 540 and 528 becomes 1056. Both
    // events are due within this one frame.
    EXPECT_EQ(input.position(), Vec2(540, 1056));
    EXPECT_FLOAT_EQ(input.VerticalAxis(), 4.8f); // 48 px of the script's 960
}

} // namespace
