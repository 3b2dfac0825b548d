/*
 * Reads a text script of pointer events and replays it into an Input. Load fetches the file and
 * hands its text to Parse, which checks events against the time and finger state left by earlier
 * lines and fills events_. QueueAll scales the stored positions to the Input's screen size at that
 * moment, so the size has to be set before the call. Load and Parse both clear events_ first, so a
 * second script replaces the first.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/core/Files.h"
#include "platform/core/FloatChars.h"

#include <cmath>

namespace Engine {

namespace {

// The words are views into the caller's text and are valid only as long as that text is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave start at the end of the line; the test keeps them from adding an
        // empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The number must fill the whole word, so "0.5s" fails. NaN has to be refused here because the
// callers' range comparisons would all be false for it and let it through.
bool ReadNumber(std::string_view word, double& out) {
    auto [end, ec] = FloatFromChars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

const char* KindName(PointerEvent::Kind kind) {
    switch (kind) {
    case PointerEvent::Kind::Down:
        return "down";
    case PointerEvent::Kind::Move:
        return "move";
    case PointerEvent::Kind::Up:
        return "up";
    case PointerEvent::Kind::FocusLost:
        return "focus-lost";
    }
    return "?";
}

} // namespace

bool ScriptedInput::Load(const std::string& path, std::string& error) {
    events_.clear();
    std::string text;
    if (!ReadWholeFile(path, kMaxScriptBytes, text, error, "the input script")) return false;
    return Parse(text, path, error);
}

bool ScriptedInput::Parse(std::string_view text, const std::string& file, std::string& error) {
    events_.clear();
    int lineNumber = 0;
    bool down = false;
    double previousTime = 0;
    // Holds lineNumber by reference, so the message names the line being read, and returns false
    // so that a caller can fail and leave in one statement.
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNumber) + ": " + what;
        events_.clear();
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline takes all the remaining text; text then becomes empty and
        // ends the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Words splits only at spaces and tabs, so in a file with CRLF line ends the '\r' would
        // stick to the last word and make "480" unreadable as a number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        // Settled before the field count is checked, because this event has two fields and the
        // others have four.
        bool focus = words.size() >= 2 && words[1] == "focus-lost";
        if (focus && words.size() != 2)
            return fail("expected 'time focus-lost', found " + std::to_string(words.size()) + " fields");
        if (!focus && words.size() != 4)
            return fail("expected 'time event x y', found " + std::to_string(words.size()) +
                        (words.size() == 1 ? " field" : " fields"));

        PointerEvent event;
        if (!ReadNumber(words[0], event.time) || event.time < 0)
            return fail("time '" + std::string(words[0]) + "' is not a number of seconds (0 or more)");
        // Equal times pass, and Input::Queue keeps such events in script order.
        if (event.time < previousTime)
            return fail("time " + std::string(words[0]) + " is before the previous event's");
        previousTime = event.time;
        if (focus) {
            event.kind = PointerEvent::Kind::FocusLost;
            // down is left as it was, so a drag may go on after the focus is lost.
            events_.push_back(event);
            continue;
        }

        if (words[1] == "down")
            event.kind = PointerEvent::Kind::Down;
        else if (words[1] == "move")
            event.kind = PointerEvent::Kind::Move;
        else if (words[1] == "up")
            event.kind = PointerEvent::Kind::Up;
        else
            return fail("unknown event '" + std::string(words[1]) +
                        "' (expected down, move, up or focus-lost)");
        if (event.kind == PointerEvent::Kind::Down && down)
            return fail("down while the pointer is already down");
        if (event.kind != PointerEvent::Kind::Down && !down)
            return fail(std::string(KindName(event.kind)) + " without a preceding down");

        double x = 0, y = 0;
        // Both edges count as on the screen: 0 and 540 are accepted.
        if (!ReadNumber(words[2], x) || x < 0 || x > kScreenWidth)
            return fail("x '" + std::string(words[2]) + "' is not a pixel column from 0 to 540");
        if (!ReadNumber(words[3], y) || y < 0 || y > kScreenHeight)
            return fail("y '" + std::string(words[3]) + "' is not a pixel row from 0 to 960");
        event.position = Vec2(static_cast<float>(x), static_cast<float>(y));

        // A move gets this far only with the finger down, so setting down to true again changes
        // nothing; only an up clears it.
        down = event.kind != PointerEvent::Kind::Up;
        events_.push_back(event);
    }
    // Text without events succeeds with an empty list, and a script may end with the finger still
    // down.
    return true;
}

void ScriptedInput::QueueAll(Input& input) const {
    // Each axis has its own factor: on a 1080 x 960 screen sx is 2 and sy is 1, so (270, 480)
    // becomes (540, 480).
    float sx = static_cast<float>(input.screenWidth()) / kScreenWidth;
    float sy = static_cast<float>(input.screenHeight()) / kScreenHeight;
    // The loop variable is a copy, which leaves events_ in script pixels for another call.
    for (PointerEvent event : events_) {
        event.position = Vec2(event.position.x * sx, event.position.y * sy);
        input.Queue(event);
    }
}

} // namespace Engine
