#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Vec2.h"

#include <limits>
#include <vector>

namespace Engine {

class World;

// One change of the pointer, stamped with the unscaled run time at which it happened. FocusLost
// is the window going to the background (another window took the focus, or it was minimised); it
// has no position and leaves the pointer as it is.
struct PointerEvent {
    enum class Kind { Down, Move, Up, FocusLost };
    double time = 0; // unscaled seconds since the run began
    Kind kind = Kind::Move;
    Vec2 position; // pixels on the current screen, origin bottom left, y up
};

// The one pointer of the game: the mouse on desktop, the first finger on a phone. The window and
// the scripted or bot input queue events; BeginFrame, first of all systems, applies those due by
// the frame's unscaled time, so input runs on while the time scale is 0. What it reports holds
// for the whole frame.
class Input : public FrameSystem {
public:
    static constexpr float kReferenceHeight = 960;
    // Axis units per pixel on the reference screen.
    static constexpr float kAxisScale = 0.1f;

    explicit Input(World& world);

    [[nodiscard]] int Order() const override { return std::numeric_limits<int>::min(); }
    void BeginFrame() override;

    // Events may arrive in any order; equal times keep their arrival order.
    void Queue(const PointerEvent& event);
    [[nodiscard]] size_t pendingCount() const { return queue_.size() - next_; }

    // Pointer positions are in pixels of this screen; 540 x 960 until told otherwise.
    void SetScreenSize(int width, int height);
    [[nodiscard]] int screenWidth() const { return width_; }
    [[nodiscard]] int screenHeight() const { return height_; }

    [[nodiscard]] bool held() const { return held_; }
    [[nodiscard]] Vec2 position() const { return position_; }
    [[nodiscard]] bool wentDown() const { return wentDown_; }
    [[nodiscard]] bool wentUp() const { return wentUp_; }
    // The window lost the focus since the last frame.
    [[nodiscard]] bool focusLost() const { return focusLost_; }
    // Where the pointer was let go this frame (it may have gone down again elsewhere since).
    [[nodiscard]] Vec2 releasePosition() const { return releasePosition_; }
    // Pixels the held pointer moved up this frame (negative: down). Moves while not held (a
    // hovering mouse) change the position only.
    [[nodiscard]] float verticalMovement() const { return verticalMovement_; }
    // The "Mouse Y" axis: the frame's upward movement in pixels of a 960-pixel-high screen, times
    // kAxisScale, so a drag across the whole height reads 96 whatever the window size.
    [[nodiscard]] float VerticalAxis() const;

private:
    void Apply(const PointerEvent& event);

    World& world_;
    std::vector<PointerEvent> queue_;
    size_t next_ = 0; // first event not yet applied
    int width_ = 540;
    int height_ = 960;
    bool held_ = false;
    bool wentDown_ = false;
    bool wentUp_ = false;
    bool focusLost_ = false;
    Vec2 position_;
    Vec2 releasePosition_;
    float verticalMovement_ = 0;
};

} // namespace Engine
