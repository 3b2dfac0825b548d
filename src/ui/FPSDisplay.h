#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

namespace Engine {
class Text;
}

namespace UI {

// A debug label with the frame rate, "{0:F2} FPS", refreshed every half second with the mean of
// the per-frame rates since the last refresh. The label is on the same object.
class FPSDisplay : public Engine::Component {
public:
    float updateInterval = 0.5f; // seconds between two refreshes
    bool showMedian = false;
    float medianLearnrate = 0.05f;
    float accum = 0; // sum of the per-frame rates since the last refresh
    int frames = 0;
    float timeleft = 0;
    float currentFPS = 0;
    float median = 0;
    float average = 0;
    Engine::Weak<Engine::Text> uguiText;

    static void Describe(Engine::FieldList<FPSDisplay>& f);

    void Start() override;
    void Update() override;

    [[nodiscard]] float GetFPS() const { return currentFPS; }
    [[nodiscard]] float GetMedian() const { return median; }
    [[nodiscard]] float GetAverage() const { return average; }
};

} // namespace UI
