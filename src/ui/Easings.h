#pragma once

// Easing curves for fades, scale-ups, pop-ins and swings. Pure single-precision functions with
// no state. Two calling styles: time-based (t elapsed, b start, c total change, d duration; b at
// t = 0 and b + c at t = d) and normalised (a progress value in 0..1). Outside their range the
// formulas carry on unchanged, so callers stop or clamp them. EaseOutBack and easeOutBack are two
// different curves.
class Easings {
public:
    // Every alpha fade and scale-up.
    [[nodiscard]] static float QuadEaseOut(float t, float b, float c, float d);
    // The overshooting pop-in of the end screens; an overshoot of 1 is the classic back curve,
    // 0 a plain cubic ease-out. Grows past `end` for val above 1.
    [[nodiscard]] static float easeOutBack(float start, float end, float val, float overshoot);
    // The wrecking ball's swing.
    [[nodiscard]] static float QuadEaseInOut(float t, float b, float c, float d);

    [[nodiscard]] static float QuadEaseIn(float t, float b, float c, float d);
    [[nodiscard]] static float ExpoEaseOut(float t, float b, float c, float d);
    [[nodiscard]] static float ExpoEaseIn(float t, float b, float c, float d);
    [[nodiscard]] static float BackEaseOut(float t, float b, float c, float d);
    [[nodiscard]] static float BackEaseIn(float t, float b, float c, float d);
    [[nodiscard]] static float EaseOutBack(float x, float s);
    [[nodiscard]] static float easeOutBounce(float start, float end, float val);
};
