/*
 * Averages frame rates over an interval counted down in the world's frame time, then writes the
 * label and starts a new interval.
 */
#include "ui/FPSDisplay.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

#include <cstdio>

namespace UI {

void FPSDisplay::Describe(Engine::FieldList<FPSDisplay>& f) {
    f.Add("showMedian", &FPSDisplay::showMedian);
}

void FPSDisplay::Start() {
    uguiText = Engine::WeakRef(object().GetComponent<Engine::Text>());
    timeleft = updateInterval;
}

void FPSDisplay::Update() {
    const Engine::Time& time = world().time();
    timeleft -= time.deltaTime;
    // A frozen frame has no game time and no rate to count.
    if (time.deltaTime > 0) {
        // Dividing the time scale by the frame's game time cancels slow motion: 0.5 / 0.01 counts
        // as 50.
        accum += time.timeScale / time.deltaTime;
        ++frames;
    }
    if (timeleft <= 0) {
        // An interval with no counted frame shows 0 instead of dividing by zero.
        currentFPS = frames > 0 ? accum / static_cast<float>(frames) : 0;
        char label[48];
        std::snprintf(label, sizeof label, "%.2f FPS", static_cast<double>(currentFPS));
        uguiText->text = label;
        timeleft = updateInterval;
        accum = 0;
        frames = 0;
    }
}

} // namespace UI
