#pragma once

#include "platform/input/Input.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A recorded or hand-written pointer session, one event a line:
//
//   # time  event  x    y
//   0.50    down   270  480
//   0.55    move   270  492
//   1.40    up     270  492
//   2.00    focus-lost
//
// Times are unscaled seconds since the run began and never go back; x and y are pixels on a
// 540 x 960 screen, origin bottom left; focus-lost (the window went to the background) takes no
// position. `#` starts a comment. A move or an up needs a finger
// down. Any fault rejects the whole script, so nothing runs on half an input.
class ScriptedInput {
public:
    static constexpr float kScreenWidth = 540;
    static constexpr float kScreenHeight = 960;
    // Hours of hand-written or recorded input fit well below this.
    static constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

    // On failure, `error` reads "FILE:LINE: what is wrong" and the script is left empty. Only a
    // regular file of at most kMaxScriptBytes is read.
    bool Load(const std::string& path, std::string& error);
    bool Parse(std::string_view text, const std::string& file, std::string& error);

    [[nodiscard]] const std::vector<PointerEvent>& events() const { return events_; }
    // Queues every event, scaled from the script's screen to the input's.
    void QueueAll(Input& input) const;

private:
    std::vector<PointerEvent> events_;
};

} // namespace Engine
