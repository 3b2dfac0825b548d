/*
 * Adds four subcommands to a command line and runs the one that was parsed: two edit the character
 * dresser in a scene file, and two draw PNG pictures into the content folder. AddDresserTools must
 * run before parsing and RunDresserTools after it, since they share the parsed values held by
 * State. All drawing goes through Painter, which blends signed-distance shapes into a float canvas
 * that Write turns into a bitmap and saves. Interface pictures come from a fixed table of drawing
 * functions, while icons flatten each option's model to its front view and paint the parts from
 * far to near.
 */
#include "DresserTools.h"

#include "SceneFile.h"
#include "customization/CharacterCustomizationManager.h"
#include "platform/core/Content.h"
#include "platform/render/Bitmap.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screenshot.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- a small anti-aliased painter: shapes are signed distances in pixels ----

struct P2 {
    float x = 0, y = 0;
};
P2 operator+(P2 a, P2 b) {
    return {a.x + b.x, a.y + b.y};
}
P2 operator-(P2 a, P2 b) {
    return {a.x - b.x, a.y - b.y};
}
P2 operator*(P2 a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(P2 a, P2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(P2 a) {
    return std::sqrt(Dot(a, a));
}

using Shape = std::function<float(P2)>; // < 0 inside

// The lambdas in these builders capture by value, so a Shape stays usable after the builder's
// arguments are gone.
Shape Disc(P2 c, float r) {
    return [=](P2 p) { return Length(p - c) - r; };
}
// An ellipse by its half axes; the distance is approximate but exact enough for edges.
Shape Ellipse(P2 c, P2 half) {
    // Scaling by the half axes turns the ellipse into a unit circle, where k is 1 on the edge;
    // multiplying by the smaller half axis brings the result back to pixels. Both half axes must
    // be non-zero.
    return [=](P2 p) {
        P2 q{(p.x - c.x) / half.x, (p.y - c.y) / half.y};
        float k = Length(q);
        return (k - 1) * std::min(half.x, half.y);
    };
}
Shape Box(P2 c, P2 half, float radius = 0) {
    // The corner radius is taken out of the box and given back at the end, so rounding trims the
    // corners without moving the sides. With half.x 10 and radius 3, a point 10 to the right of
    // the centre has d.x = 3 and gets 3 - 3 = 0, exactly on the edge. The radius should not exceed
    // the smaller half size.
    return [=](P2 p) {
        P2 d{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
        P2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return Length(outside) + std::min(std::max(d.x, d.y), 0.0f) - radius;
    };
}
// A thick line with round ends.
Shape Segment(P2 a, P2 b, float halfWidth) {
    return [=](P2 p) {
        P2 ab = b - a;
        // t is the nearest place along the line, held to 0..1 so that the ends come out round. The
        // small floor on the divisor keeps a line of zero length from dividing by zero; it then
        // acts as a disc.
        float t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        return Length(p - (a + ab * t)) - halfWidth;
    };
}
Shape Ring(P2 c, float r, float halfWidth) {
    return [=](P2 p) { return std::fabs(Length(p - c) - r) - halfWidth; };
}
// Part of a ring between two angles in degrees, counter-clockwise from +x, with round ends.
Shape Arc(P2 c, float r, float from, float to, float halfWidth) {
    float a0 = from * 3.14159265f / 180, a1 = to * 3.14159265f / 180;
    return [=](P2 p) {
        P2 d = p - c;
        float a = std::atan2(d.y, d.x);
        // atan2 answers in -180..180 degrees, so the angle is turned forward until it reaches the
        // start. For an arc from 200 to 340, a point straight below gives -90, becomes 270 and
        // lies within it. Angles only wrap upwards, so `from` should be at least -180 and below
        // `to`.
        while (a < a0)
            a += 6.2831853f;
        if (a <= a1) return std::fabs(Length(d) - r) - halfWidth;
        // Outside the angular span the nearest part is one of the two end points, and measuring to
        // those gives the round caps.
        P2 e0 = c + P2{std::cos(a0), std::sin(a0)} * r, e1 = c + P2{std::cos(a1), std::sin(a1)} * r;
        return std::min(Length(p - e0), Length(p - e1)) - halfWidth;
    };
}
// A convex or concave polygon by its corners.
Shape Polygon(std::vector<P2> v) {
    // Distances stay squared until the end, so only one square root is taken per point. The corner
    // list must not be empty, and neighbouring corners must differ, because each edge's squared
    // length is a divisor.
    return [v](P2 p) {
        float d = Dot(p - v[0], p - v[0]);
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            P2 e = v[j] - v[i], w = p - v[i];
            P2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
            d = std::min(d, Dot(b, b));
            // Even-odd test: each edge crossed by a ray going right from p flips `inside`. The
            // division by e.y is reached only when the edge's ends lie on different sides of p.y,
            // so e.y is not zero there.
            if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < e.x * (p.y - v[i].y) / e.y + v[i].x)
                inside = !inside;
        }
        return inside ? -std::sqrt(d) : std::sqrt(d);
    };
}
// Lowering every distance by `by` moves the edge outwards by that many pixels, which is how the
// outlines are made from the shapes they surround.
Shape Grow(Shape s, float by) {
    return [=](P2 p) { return s(p) - by; };
}

// Channels run from 0 to 1 and are not multiplied by alpha here; Fill does that while blending.
struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};
// Factors above 1 brighten until a channel reaches its cap of 1. Alpha is left alone, so shading
// never changes how much shows through.
Colour Shade(Colour c, float f) {
    return {std::min(c.r * f, 1.0f), std::min(c.g * f, 1.0f), std::min(c.b * f, 1.0f), c.a};
}

// A picture painted with y up, origin bottom left, in premultiplied colour.
class Painter {
public:
    // Four floats per pixel, all zero, so the canvas starts fully transparent.
    Painter(int width, int height)
        : w_(width), h_(height), pixels_(static_cast<size_t>(width * height) * 4, 0) {}

    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }

    // `shade` darkens towards the bottom of the shape's own span (0 for flat colour).
    void Fill(const Shape& shape, Colour c, float shade = 0, float top = 0, float bottom = 0) {
        // Every call visits the whole canvas and blends over what is there, so the order of Fill
        // calls is the stacking order.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                P2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                // Coverage falls from 1 to 0 over one pixel around the edge: a pixel centre 0.25
                // inside gets 0.75, one exactly on the edge gets 0.5, and one 0.5 or more outside
                // is skipped.
                float cover = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                if (cover <= 0) continue;
                Colour k = c;
                // Darkening needs a positive shade and top above bottom; otherwise the colour
                // stays flat. With shade 0.2, top 90 and bottom 10, a pixel at y = 50 is halfway
                // down and is multiplied by 1 - 0.2 * 0.5 = 0.9.
                if (shade > 0 && top > bottom)
                    k = Shade(c, 1.0f - shade * std::clamp((top - p.y) / (top - bottom), 0.0f, 1.0f));
                float a = cover * k.a;
                float* px =
                    &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
                // Source-over blending with the new colour multiplied by its alpha here. Colour
                // and alpha follow the same formula, which keeps the stored pixels premultiplied
                // for the next Fill.
                px[0] = k.r * a + px[0] * (1 - a);
                px[1] = k.g * a + px[1] * (1 - a);
                px[2] = k.b * a + px[2] * (1 - a);
                px[3] = a + px[3] * (1 - a);
            }
    }

    [[nodiscard]] Engine::Bitmap ToBitmap() const {
        Engine::Bitmap out;
        out.width = w_;
        out.height = h_;
        out.rgba.resize(pixels_.size());
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // The canvas has y up but the bitmap's first row is the top one, so row y is read
                // from h_ - 1 - y.
                const float* px = &pixels_[(static_cast<size_t>(h_ - 1 - y) * static_cast<size_t>(w_) +
                                            static_cast<size_t>(x)) *
                                           4];
                uint8_t* o =
                    &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) *
                              4];
                float a = px[3];
                // Division by alpha undoes the premultiplication: a stored 0.4 at alpha 0.5
                // becomes 0.8 and is written as 204. Untouched pixels have alpha 0 and are written
                // as 0 instead of being divided.
                for (int i = 0; i < 3; ++i)
                    o[i] = static_cast<uint8_t>(
                        std::lround(std::clamp(a > 0 ? px[i] / a : 0.0f, 0.0f, 1.0f) * 255));
                o[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
            }
        return out;
    }

private:
    int w_, h_;
    std::vector<float> pixels_;
};

// Makes the parent folders as needed. The error-code form keeps a folder failure from throwing a
// filesystem error, and the result depends on WritePng alone.
bool Write(const Painter& painter, const std::string& relative, std::ostream& err) {
    std::string path = Engine::Content::PathOf(relative);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    if (!Engine::Screenshot::WritePng(painter.ToBitmap(), path, error)) {
        err << error << "\n";
        return false;
    }
    return true;
}

// ---- the interface's pictures ----

constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kInk{0.17f, 0.2f, 0.32f, 1};
constexpr Colour kYellow{1.0f, 0.84f, 0.22f, 1};

// Sizes are fractions of the width, and the same value places things vertically, so the canvas
// should be square. Both moods share the dark rim and the yellow disc, then differ in eyes and
// mouth.
void DrawFace(Painter& p, bool happy) {
    float s = static_cast<float>(p.width());
    P2 c{s / 2, s / 2};
    p.Fill(Disc(c, s * 0.46f), Shade(kYellow, 0.8f));
    p.Fill(Disc(c, s * 0.43f), kYellow, 0.18f, s * 0.9f, s * 0.1f);
    if (happy) {
        p.Fill(Ellipse({s * 0.36f, s * 0.6f}, {s * 0.045f, s * 0.07f}), kInk);
        p.Fill(Ellipse({s * 0.64f, s * 0.6f}, {s * 0.045f, s * 0.07f}), kInk);
        // From 200 to 340 degrees is the lower part of the circle, which makes a smile; the other
        // mood uses 40 to 140, the upper part of a circle centred lower down, so its mouth curves
        // the other way.
        p.Fill(Arc({s / 2, s * 0.5f}, s * 0.24f, 200, 340, s * 0.03f), kInk);
        p.Fill(Ellipse({s * 0.26f, s * 0.44f}, {s * 0.06f, s * 0.035f}), {1, 0.55f, 0.55f, 0.7f});
        p.Fill(Ellipse({s * 0.74f, s * 0.44f}, {s * 0.06f, s * 0.035f}), {1, 0.55f, 0.55f, 0.7f});
    } else {
        p.Fill(Arc({s * 0.36f, s * 0.56f}, s * 0.07f, 20, 160, s * 0.022f), kInk);
        p.Fill(Arc({s * 0.64f, s * 0.56f}, s * 0.07f, 20, 160, s * 0.022f), kInk);
        p.Fill(Arc({s / 2, s * 0.2f}, s * 0.17f, 40, 140, s * 0.028f), kInk);
        Colour tear{0.35f, 0.7f, 1.0f, 0.95f};
        // Each tear is a disc with a triangle on top, its tip at 0.47 of the height, just under
        // the eye.
        for (float x : {0.34f, 0.66f}) {
            p.Fill(Disc({s * x, s * 0.36f}, s * 0.05f), tear);
            p.Fill(
                Polygon(
                    {{s * x - s * 0.045f, s * 0.37f}, {s * x + s * 0.045f, s * 0.37f}, {s * x, s * 0.47f}}),
                tear);
        }
    }
}

// The white disc reaches 0.46 of the size and the coloured one 0.36, which leaves a white rim a
// tenth of the size wide.
void DrawMarker(Painter& p, Colour c) {
    float s = static_cast<float>(p.width());
    p.Fill(Disc({s / 2, s / 2}, s * 0.46f), kWhite);
    p.Fill(Disc({s / 2, s / 2}, s * 0.36f), c, 0.2f, s * 0.86f, s * 0.14f);
}

void DrawCross(Painter& p) {
    float s = static_cast<float>(p.width());
    p.Fill(Disc({s / 2, s / 2}, s * 0.46f), kWhite);
    p.Fill(Disc({s / 2, s / 2}, s * 0.38f), {0.93f, 0.25f, 0.3f, 1});
    p.Fill(Segment({s * 0.33f, s * 0.33f}, {s * 0.67f, s * 0.67f}, s * 0.06f), kWhite);
    p.Fill(Segment({s * 0.33f, s * 0.67f}, {s * 0.67f, s * 0.33f}, s * 0.06f), kWhite);
}

void DrawCoin(Painter& p) {
    float s = static_cast<float>(p.width());
    Colour gold{1.0f, 0.78f, 0.16f, 1};
    p.Fill(Disc({s / 2, s / 2}, s * 0.46f), Shade(gold, 0.72f));
    // The face sits slightly above the rim's centre, so more of the darker gold shows below and
    // the coin looks thick.
    p.Fill(Disc({s / 2, s * 0.52f}, s * 0.42f), gold, 0.15f, s * 0.94f, s * 0.1f);
    p.Fill(Ring({s / 2, s * 0.52f}, s * 0.3f, s * 0.025f), Shade(gold, 0.8f));
    p.Fill(Box({s / 2, s * 0.52f}, {s * 0.06f, s * 0.17f}, s * 0.05f), Shade(gold, 0.8f));
    p.Fill(Ellipse({s * 0.36f, s * 0.72f}, {s * 0.08f, s * 0.04f}), {1, 1, 0.9f, 0.6f});
}

void DrawSound(Painter& p) {
    float s = static_cast<float>(p.width());
    p.Fill(Box({s * 0.28f, s / 2}, {s * 0.09f, s * 0.12f}, s * 0.02f), kWhite);
    p.Fill(
        Polygon({{s * 0.3f, s * 0.38f}, {s * 0.52f, s * 0.2f}, {s * 0.52f, s * 0.8f}, {s * 0.3f, s * 0.62f}}),
        kWhite);
    // Two arcs about the same centre, each spanning 50 degrees above and below the horizontal,
    // form the waves to the right of the speaker.
    p.Fill(Arc({s * 0.5f, s / 2}, s * 0.14f, -50, 50, s * 0.035f), kWhite);
    p.Fill(Arc({s * 0.5f, s / 2}, s * 0.27f, -50, 50, s * 0.035f), kWhite);
}

void DrawPause(Painter& p) {
    float s = static_cast<float>(p.width());
    p.Fill(Box({s * 0.36f, s / 2}, {s * 0.08f, s * 0.27f}, s * 0.04f), kWhite);
    p.Fill(Box({s * 0.64f, s / 2}, {s * 0.08f, s * 0.27f}, s * 0.04f), kWhite);
}

// A rounded card in white with a soft bottom shade, for tinting.
void DrawPanel(Painter& p, float radius) {
    // The margins are in pixels here, not fractions. At height 384 the grey card spans 2 to 382
    // and the white one 10 to 382, so their tops meet and an 8-pixel grey lip shows at the bottom.
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    p.Fill(Box({w / 2, h / 2}, {w / 2 - 2, h / 2 - 2}, radius), {0.82f, 0.85f, 0.9f, 1});
    p.Fill(Box({w / 2, h / 2 + 4}, {w / 2 - 2, h / 2 - 6}, radius), kWhite, 0.06f, h, 0);
}

void DrawRibbon(Painter& p) {
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    Colour back{0.72f, 0.72f, 0.76f, 1};
    // `side` mirrors the tail about the middle. On the right of a 1024-wide picture the tail runs
    // from about 881 to 1014, and its outer edge is notched inwards to about 973.
    for (float side : {-1.0f, 1.0f}) {
        float x0 = w / 2 + side * w * 0.36f, x1 = w / 2 + side * w * 0.49f;
        p.Fill(Polygon({{x0, h * 0.12f},
                        {x1, h * 0.12f},
                        {x1 - side * w * 0.04f, h * 0.38f},
                        {x1, h * 0.64f},
                        {x0, h * 0.64f}}),
               back);
        // The darker triangle is the fold. Its upper edge, at 0.26 of the height, meets the lower
        // edge of the front band.
        p.Fill(Polygon({{w / 2 + side * w * 0.36f, h * 0.12f},
                        {w / 2 + side * w * 0.42f, h * 0.26f},
                        {w / 2 + side * w * 0.36f, h * 0.26f}}),
               Shade(back, 0.7f));
    }
    // Painted last, because the band reaches 0.4 of the width to each side and must cover the
    // inner ends of the tails, which begin at 0.36.
    p.Fill(Box({w / 2, h * 0.57f}, {w * 0.4f, h * 0.31f}, h * 0.06f), kWhite, 0.12f, h * 0.88f, h * 0.26f);
}

void DrawButton(Painter& p) {
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    // Base and face are the same shape, 0.08 of the height apart, so a grey lip of that height,
    // 12.8 pixels at 160, is left under the face.
    p.Fill(Box({w / 2, h * 0.46f}, {w / 2 - 4, h * 0.42f}, h * 0.3f), {0.7f, 0.7f, 0.74f, 1});
    p.Fill(Box({w / 2, h * 0.54f}, {w / 2 - 4, h * 0.42f}, h * 0.3f), kWhite, 0.1f, h * 0.96f, h * 0.12f);
}

void DrawShine(Painter& p) {
    float s = static_cast<float>(p.width());
    P2 c{s / 2, s / 2};
    // Twelve rays stand 30 degrees apart, and each is 14 degrees wide (7 to either side), leaving
    // gaps of 16 degrees.
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 30 * 3.14159265f / 180, half = 7 * 3.14159265f / 180;
        P2 tip1 = c + P2{std::cos(a - half), std::sin(a - half)} * (s * 0.5f);
        P2 tip2 = c + P2{std::cos(a + half), std::sin(a + half)} * (s * 0.5f);
        p.Fill(Polygon({c, tip1, tip2}), {1, 1, 1, 0.35f});
    }
    p.Fill(Disc(c, s * 0.2f), {1, 1, 1, 0.3f});
}

void DrawHand(Painter& p) {
    float s = static_cast<float>(p.width());
    Shape finger = Segment({s * 0.46f, s * 0.5f}, {s * 0.46f, s * 0.86f}, s * 0.075f);
    Shape palm = Box({s * 0.54f, s * 0.36f}, {s * 0.2f, s * 0.2f}, s * 0.09f);
    Shape thumb = Segment({s * 0.4f, s * 0.34f}, {s * 0.24f, s * 0.5f}, s * 0.065f);
    Shape knuckles = Segment({s * 0.6f, s * 0.5f}, {s * 0.72f, s * 0.5f}, s * 0.07f);
    p.Fill(Ring({s * 0.46f, s * 0.86f}, s * 0.13f, s * 0.018f), {1, 1, 1, 0.85f}); // the touch
    // All outlines go down before any fill, so the fills hide the ink where parts overlap and only
    // the outer contour remains. Outlining and filling part by part would draw lines across the
    // joints.
    for (const Shape& part : {finger, palm, thumb, knuckles})
        p.Fill(Grow(part, s * 0.025f), kInk);
    Colour skin{1, 0.92f, 0.84f, 1};
    // The parts share one shading span, so the skin tone runs on without a step from one to the
    // next. The finger comes last and lies over the palm.
    for (const Shape& part : {palm, thumb, knuckles, finger})
        p.Fill(part, skin, 0.1f, s * 0.95f, s * 0.1f);
}

void DrawSkate(Painter& p, Colour blade, Colour boot) {
    float s = static_cast<float>(p.width());
    Shape shaft = Box({s * 0.4f, s * 0.62f}, {s * 0.14f, s * 0.22f}, s * 0.06f);
    Shape foot = Box({s * 0.5f, s * 0.38f}, {s * 0.28f, s * 0.1f}, s * 0.08f);
    // Outlines first and fills second, so that no ink line separates the shaft from the foot.
    for (const Shape& part : {shaft, foot})
        p.Fill(Grow(part, s * 0.02f), kInk);
    for (const Shape& part : {shaft, foot})
        p.Fill(part, boot, 0.15f, s * 0.84f, s * 0.28f);
    p.Fill(Box({s * 0.38f, s * 0.58f}, {s * 0.06f, s * 0.012f}), Shade(boot, 0.7f));
    p.Fill(Box({s * 0.38f, s * 0.68f}, {s * 0.06f, s * 0.012f}), Shade(boot, 0.7f));
    p.Fill(Box({s * 0.36f, s * 0.23f}, {s * 0.02f, s * 0.05f}), kInk);
    p.Fill(Box({s * 0.64f, s * 0.23f}, {s * 0.02f, s * 0.05f}), kInk);
    p.Fill(Grow(Segment({s * 0.18f, s * 0.17f}, {s * 0.84f, s * 0.17f}, s * 0.025f), s * 0.015f), kInk);
    p.Fill(Segment({s * 0.18f, s * 0.17f}, {s * 0.84f, s * 0.17f}, s * 0.025f), blade);
}

void DrawHorse(Painter& p) {
    float s = static_cast<float>(p.width());
    Colour coat{0.95f, 0.52f, 0.24f, 1}, mane{0.55f, 0.24f, 0.16f, 1}, rocker{0.35f, 0.72f, 1.0f, 1};
    p.Fill(Arc({s / 2, s * 0.62f}, s * 0.46f, 235, 305, s * 0.035f), rocker);
    // The legs come before the body, which then covers their tops. Those left of the middle lean
    // left and the others right: 0.32 ends at 0.28, and 0.68 at 0.72.
    for (float x : {0.32f, 0.42f, 0.58f, 0.68f})
        p.Fill(Segment({s * x, s * 0.42f}, {s * (x + (x < 0.5f ? -0.04f : 0.04f)), s * 0.2f}, s * 0.03f),
               Shade(coat, 0.8f));
    p.Fill(Ellipse({s * 0.5f, s * 0.46f}, {s * 0.24f, s * 0.11f}), coat, 0.15f, s * 0.57f, s * 0.35f);
    p.Fill(Segment({s * 0.66f, s * 0.5f}, {s * 0.74f, s * 0.7f}, s * 0.07f), coat);
    p.Fill(Ellipse({s * 0.8f, s * 0.72f}, {s * 0.11f, s * 0.06f}), coat);
    p.Fill(Segment({s * 0.64f, s * 0.58f}, {s * 0.7f, s * 0.78f}, s * 0.035f), mane);
    p.Fill(Segment({s * 0.27f, s * 0.5f}, {s * 0.18f, s * 0.36f}, s * 0.03f), mane);
    p.Fill(Disc({s * 0.8f, s * 0.74f}, s * 0.014f), kInk);
    p.Fill(Polygon({{s * 0.72f, s * 0.76f}, {s * 0.75f, s * 0.84f}, {s * 0.77f, s * 0.76f}}), coat);
}

int DrawSprites(std::ostream& out, std::ostream& err) {
    struct Picture {
        const char* name;
        int width, height;
        std::function<void(Painter&)> draw;
    };
    // The name becomes the file name under Sprites/ui, and the size is the canvas handed to the
    // drawing function. Entries that need extra arguments wrap their function in a lambda.
    const Picture pictures[] = {
        {"smile", 256, 256, [](Painter& p) { DrawFace(p, true); }},
        {"crying", 256, 256, [](Painter& p) { DrawFace(p, false); }},
        {"player_marker", 96, 96,
         [](Painter& p) {
             DrawMarker(p, {0.18f, 0.56f, 1.0f, 1});
         }},
        {"opponent_marker", 96, 96,
         [](Painter& p) {
             DrawMarker(p, {1.0f, 0.45f, 0.2f, 1});
         }},
        {"cross", 96, 96, DrawCross},
        {"coin", 128, 128, DrawCoin},
        {"sound", 128, 128, DrawSound},
        {"pause", 128, 128, DrawPause},
        {"panel", 512, 384, [](Painter& p) { DrawPanel(p, 48); }},
        {"ribbon", 1024, 256, DrawRibbon},
        {"button", 512, 160, DrawButton},
        {"shine", 512, 512, DrawShine},
        {"hand", 256, 256, DrawHand},
        {"skate_shadow", 256, 256,
         [](Painter& p) {
             DrawSkate(p, {0.6f, 0.63f, 0.7f, 1}, {0.82f, 0.85f, 0.9f, 1});
         }},
        {"skate_gold", 256, 256,
         [](Painter& p) {
             DrawSkate(p, {1.0f, 0.78f, 0.25f, 1}, kWhite);
         }},
        {"skate_neon", 256, 256,
         [](Painter& p) {
             DrawSkate(p, {0.3f, 1.0f, 0.95f, 1}, {0.2f, 0.22f, 0.3f, 1});
         }},
        {"logo_horse", 512, 512, DrawHorse},
    };
    // The first picture that cannot be written ends the run with 2; those already written stay on
    // disk.
    for (const Picture& picture : pictures) {
        Painter p(picture.width, picture.height);
        picture.draw(p);
        std::string relative = std::string("Sprites/ui/") + picture.name + ".png";
        if (!Write(p, relative, err)) return 2;
        out << relative << "\n";
    }
    return 0;
}

// ---- the dresser ----

CharacterCustomizationManager* TheDresser(SceneFile& file, std::ostream& err) {
    // The commands need exactly one dresser: none or several gives a message and null. The pointer
    // belongs to the file's world, so the SceneFile must stay alive while it is used.
    std::vector<CharacterCustomizationManager*> found;
    file.world().FindObjectsOfType(found, true);
    if (found.size() == 1) return found.front();
    err << file.path() << ": " << (found.empty() ? "no" : std::to_string(found.size()))
        << " CharacterCustomizationManager in the scene; the dresser commands work on one\n";
    return nullptr;
}

// Every option must name its model before a tool can read it.
bool CheckModels(const CharacterCustomizationManager& dresser, const std::string& scene, std::ostream& err) {
    // Stops at the first option without a model. DrawIcons dereferences every option's model with
    // no check of its own and so relies on this having passed.
    for (const auto& category : dresser.categories)
        for (size_t i = 0; i < category.options.size(); ++i)
            if (!category.options[i].model) {
                err << scene << ": object '" << dresser.object().Path() << "': category '" << category.name
                    << "' option " << i << " has no model\n";
                return false;
            }
    return true;
}

int EditDresser(const std::string& scene, bool icons, std::ostream& out, std::ostream& err) {
    SceneFile file;
    std::string error;
    if (!file.Open(scene, error)) {
        err << error << "\n";
        return 2;
    }
    CharacterCustomizationManager* dresser = TheDresser(file, err);
    // Checked before anything is changed, so a scene that fails here is not saved.
    if (!dresser || !CheckModels(*dresser, scene, err)) return 2;
    icons ? dresser->SetIcons() : dresser->SetNames();
    if (!file.Save(dresser->object(), error)) {
        err << error << "\n";
        return 2;
    }
    size_t options = 0;
    for (const auto& category : dresser->categories) {
        options += category.options.size();
        // A missing picture is only a note and the command still returns 0, so set-icons may be
        // run before draw-icons.
        if (icons)
            for (const auto& option : category.options)
                if (!std::filesystem::exists(Engine::Content::PathOf(option.icon)))
                    err << scene << ": note: no picture at " << option.icon << " yet; draw-icons draws it\n";
    }
    out << scene << ": " << (icons ? "set the icons of " : "named ") << options << " options in "
        << dresser->categories.size() << " categories\n";
    return 0;
}

// One shape of a model as the front view shows it: its box on the picture plane (x right, y up)
// and its depth towards the viewer.
struct Flat {
    std::string shape;
    P2 min, max;
    // Larger is nearer to the viewer, so sorting upwards paints the far parts first.
    float depth = 0;
    bool faceOn = false; // a ring seen through its hole
    Colour colour;
};

void Project(const Engine::MeshFilter& filter, const Engine::Transform& root, std::vector<Flat>& out) {
    const auto* renderer = filter.object().GetComponent<Engine::MeshRenderer>();
    // A mesh without a renderer adds nothing to the picture.
    if (!renderer) return;
    const std::string& shape = filter.mesh.name;
    Vec3 e = filter.size;
    // These are the full extents of the shape before its transform. At size 1 a Capsule or
    // Cylinder is 2 high, and a Torus is 1.3 across and 0.3 thick; other shapes use their size as
    // it is.
    if (shape == "Capsule" || shape == "Cylinder") e.y *= 2;
    if (shape == "Torus") e = {e.x * 1.3f, e.y * 0.3f, e.z * 1.3f};
    const Engine::Transform& t = filter.transform();
    Flat f;
    f.shape = shape;
    f.min = {1e9f, 1e9f};
    f.max = {-1e9f, -1e9f};
    // The three bits of i choose the sign on each axis, so i = 5 is the corner at +x, -y, +z.
    // Corners pass through world space into the model root's space, so where the model stands in
    // the scene does not affect its icon. A turned part gets the upright box around its eight
    // corners.
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{(i & 1 ? 0.5f : -0.5f) * e.x, (i & 2 ? 0.5f : -0.5f) * e.y, (i & 4 ? 0.5f : -0.5f) * e.z};
        Vec3 local = root.InverseTransformPoint(t.TransformPoint(corner));
        f.min = {std::min(f.min.x, local.x), std::min(f.min.y, local.y)};
        f.max = {std::max(f.max.x, local.x), std::max(f.max.y, local.y)};
    }
    f.depth = root.InverseTransformPoint(t.position()).z;
    Vec3 up = root.InverseTransformDirection(t.up());
    // The limit 0.7 means the ring's axis points within about 45 degrees of the line of sight;
    // fabs accepts either direction.
    f.faceOn = std::fabs(up.z) > 0.7f;
    Rgba c = renderer->EffectiveColor();
    // Alpha is set to 1, so see-through materials are drawn solid.
    f.colour = {c.r, c.g, c.b, 1};
    out.push_back(f);
}

// `lo` and `hi` are already in pixels, since DrawModel maps the model's coordinates before
// calling.
Shape ShapeOf(const Flat& f, P2 lo, P2 hi) {
    P2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // At least one pixel to each side of the centre keeps very thin parts visible and keeps
    // Ellipse from dividing by zero.
    half = {std::max(half.x, 1.0f), std::max(half.y, 1.0f)};
    if (f.shape == "Sphere") return Ellipse(c, half);
    if (f.shape == "Capsule") return Box(c, half, std::min(half.x, half.y));
    if (f.shape == "Cone") return Polygon({{lo.x, lo.y}, {hi.x, lo.y}, {c.x, hi.y}});
    if (f.shape == "Torus" && f.faceOn) {
        float r = std::min(half.x, half.y);
        // The proportions follow from the extents in Project: a tube of 0.15 in an outer radius of
        // 0.65 is about 0.23, which leaves 0.77 for the middle of the tube. With r = 50 the band
        // runs from 27 to 50.
        return Ring(c, r * 0.77f, r * 0.23f);
    }
    if (f.shape == "Torus") return Box(c, half, half.y);
    return Box(c, half, std::min(half.x, half.y) * 0.15f);
}

// Parts switched to flat boxes by Project are fitted to the icon, sorted by depth and painted over
// a rounded card. A model without drawable parts still gets its card written, with a message on
// `err`, and that alone does not make the call fail.
bool DrawModel(const Engine::Object& model, int size, const std::string& relative, std::ostream& err) {
    std::vector<Engine::MeshFilter*> filters;
    model.GetComponentsInChildren(filters, true);
    std::vector<Flat> flats;
    for (const Engine::MeshFilter* filter : filters)
        Project(*filter, model.transform(), flats);
    Painter p(size, size);
    float s = static_cast<float>(size);
    p.Fill(Box({s / 2, s / 2}, {s / 2 - 2, s / 2 - 2}, s * 0.16f), {0.86f, 0.93f, 1.0f, 1}, 0.1f, s, 0);
    if (flats.empty()) {
        err << relative << ": the model '" << model.Path() << "' has nothing to draw\n";
    } else {
        P2 lo = flats[0].min, hi = flats[0].max;
        for (const Flat& f : flats) {
            lo = {std::min(lo.x, f.min.x), std::min(lo.y, f.min.y)};
            hi = {std::max(hi.x, f.max.x), std::max(hi.y, f.max.y)};
        }
        float span = std::max(hi.x - lo.x, hi.y - lo.y);
        // The longer side fills 70 percent of the icon: at size 128 a model 2 units tall gets 89.6
        // / 2 = 44.8 pixels a unit. The floor on span avoids dividing by zero for a model with no
        // extent.
        float k = s * 0.7f / std::max(span, 1e-4f);
        P2 centre = (lo + hi) * 0.5f;
        auto map = [&](P2 q) { return P2{s / 2 + (q.x - centre.x) * k, s / 2 + (q.y - centre.y) * k}; };
        // A stable sort keeps parts of equal depth in the order they were collected, so the same
        // model gives the same picture.
        std::stable_sort(flats.begin(), flats.end(),
                         [](const Flat& a, const Flat& b) { return a.depth < b.depth; });
        // Every outline is painted before the first fill, so nearer fills cover the ink between
        // parts and a darker edge is left around the whole figure.
        for (const Flat& f : flats) {
            Shape shape = ShapeOf(f, map(f.min), map(f.max));
            p.Fill(Grow(shape, s * 0.018f), Shade(f.colour, 0.45f));
        }
        for (const Flat& f : flats)
            p.Fill(ShapeOf(f, map(f.min), map(f.max)), f.colour, 0.25f, map(f.max).y, map(f.min).y);
    }
    return Write(p, relative, err);
}

int DrawIcons(const std::string& scene, int size, std::ostream& out, std::ostream& err) {
    SceneFile file;
    std::string error;
    if (!file.Open(scene, error)) {
        err << error << "\n";
        return 2;
    }
    CharacterCustomizationManager* dresser = TheDresser(file, err);
    if (!dresser || !CheckModels(*dresser, scene, err)) return 2;
    for (const auto& category : dresser->categories)
        for (const auto& option : category.options) {
            // The path comes from the model's name, not from the option's stored icon, so this
            // works before set-icons has been run. The scene is only read here and is not saved.
            std::string relative = CharacterCustomizationManager::IconPathOf(option.model->name);
            if (!DrawModel(*option.model, size, relative, err)) return 2;
            out << relative << "\n";
        }
    return 0;
}

// CLI11 keeps references to these strings and the number, and writes to them while parsing, so
// they must outlive the app's parse. The subcommand pointers are owned by the app. `iconSize`
// keeps its default when --size is absent.
struct Parsed {
    CLI::App* setNames = nullptr;
    CLI::App* setIcons = nullptr;
    CLI::App* drawIcons = nullptr;
    CLI::App* drawSprites = nullptr;
    std::string namesScene, iconsScene, drawScene;
    int iconSize = 128;
};

// A function-local static gives both public functions the same object, built on first use.
Parsed& State() {
    static Parsed parsed;
    return parsed;
}

} // namespace

void AddDresserTools(CLI::App& app) {
    Parsed& s = State();
    s.setNames = app.add_subcommand("set-names", "name and id every option of the scene's character dresser "
                                                 "after its model (\"Top_Hat\" is \"Top Hat\", the third hat "
                                                 "Hat_3), and save the file");
    s.setNames->add_option("SCENE", s.namesScene, "the dresser scene file")->required();
    s.setIcons = app.add_subcommand("set-icons", "point every dresser option's icon at Sprites/<model>.png, "
                                                 "and save the file");
    s.setIcons->add_option("SCENE", s.iconsScene, "the dresser scene file")->required();
    s.drawIcons = app.add_subcommand("draw-icons", "draw the picture of every dresser option's model, seen "
                                                   "from the front, into the content's Sprites folder");
    s.drawIcons->add_option("SCENE", s.drawScene, "the dresser scene file")->required();
    s.drawIcons->add_option("--size", s.iconSize, "pixels a side (default 128)")->check(CLI::Range(16, 1024));
    s.drawSprites = app.add_subcommand("draw-sprites", "draw the interface's pictures into the content's "
                                                       "Sprites/ui folder");
}

// Returns -1 when none of these subcommands was parsed, which a caller can tell from the 0 and 2
// of a command that ran. The null checks cover a call made without AddDresserTools.
int RunDresserTools(std::ostream& out, std::ostream& err) {
    Parsed& s = State();
    if (s.setNames && s.setNames->parsed()) return EditDresser(s.namesScene, false, out, err);
    if (s.setIcons && s.setIcons->parsed()) return EditDresser(s.iconsScene, true, out, err);
    if (s.drawIcons && s.drawIcons->parsed()) return DrawIcons(s.drawScene, s.iconSize, out, err);
    if (s.drawSprites && s.drawSprites->parsed()) return DrawSprites(out, err);
    return -1;
}
