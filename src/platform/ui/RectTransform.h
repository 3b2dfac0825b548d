#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec2.h"

namespace Engine {

class Canvas;

// A 2D affine map (screen pixels from a rectangle's local units).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // x' = a x + c y + tx; y' = b x + d y + ty
    [[nodiscard]] Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] Affine2 Inverse() const;
};

// A rectangle of the on-screen interface, laid out inside its parent's rectangle: the anchors
// (fractions of the parent) give a reference area, the pivot (fraction of this rectangle) is the
// point that sits at anchoredPosition from the anchors' reference point, and sizeDelta is the size
// beyond the anchors' area. The object's local scale and z rotation apply about the pivot. Units
// are those of the canvas's reference resolution.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    static void Describe(FieldList<RectTransform>& f);

    // The rectangle's size in canvas units.
    [[nodiscard]] Vec2 size() const;
    // The map from this rectangle's local units (origin at the bottom-left corner) to screen pixels.
    [[nodiscard]] Affine2 LocalToScreen() const;
    // The four corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    void GetScreenCorners(Vec2 out[4]) const;
    [[nodiscard]] bool ContainsScreenPoint(Vec2 screen) const;
    [[nodiscard]] Canvas* canvas() const;

    // Screen-space rectangle when unrotated: {x, y, width, height}.
    struct Rect {
        float x, y, width, height;
    };
    [[nodiscard]] Rect ScreenRect() const;

private:
    [[nodiscard]] const RectTransform* ParentRect() const;
};

} // namespace Engine
