/*
 * Paints flag pictures from code. A design is a name with a list of layers, and each layer pairs a
 * yes-or-no shape test with a colour. The shape functions return closures holding their
 * measurements; PaintDesign runs them on sample points inside each pixel and averages the colours
 * found. Register hands the picture library one painter per design, while Paint draws a design
 * directly by its sprite name.
 */
#include "opponent/FlagPictures.h"

#include "platform/render/Bitmap.h"
#include "platform/render/PictureLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Shapes take a point of the flag in height units: x from 0 at the hoist to kAspect at the fly,
// y from 0 at the top to 1 at the bottom, so circles come out round.
constexpr float kAspect = 1.5f;
using Shape = std::function<bool(float x, float y)>;
using Colour = Engine::Rgba8;

// Points outside the shape keep the colour of the layers below.
struct Layer {
    Shape shape;
    Colour colour;
};

// Each design in the table begins with Field or Bands, which cover the whole flag, so every sample
// gets a colour.
struct Design {
    const char* name;
    std::vector<Layer> layers; // painted in order, later over earlier
};

// Each alpha is 255, so the averaged pixels come out opaque as well.
constexpr Colour kWhite{245, 245, 240, 255}, kBlack{24, 24, 28, 255}, kRed{200, 30, 45, 255},
    kMaroon{120, 20, 40, 255}, kOrange{240, 120, 20, 255}, kGold{250, 195, 30, 255}, kGreen{20, 130, 70, 255},
    kDarkGreen{10, 80, 50, 255}, kOlive{110, 120, 40, 255}, kTeal{0, 140, 140, 255}, kCyan{40, 190, 220, 255},
    kSky{110, 175, 235, 255}, kIce{190, 225, 245, 255}, kBlue{20, 70, 170, 255}, kNavy{15, 30, 90, 255},
    kViolet{110, 60, 170, 255}, kPurple{80, 30, 110, 255}, kBrown{110, 70, 35, 255},
    kGrey{130, 135, 140, 255};

Shape Field() {
    return [](float, float) { return true; };
}
// Band `i` of `n` equal horizontal bands, top first.
Shape HBand(int i, int n) {
    // A band owns its upper edge and leaves the lower one to the next, so neighbours neither
    // overlap nor leave a gap. With n = 3, y = 0.4 gives 1.2, which is band 1.
    return [=](float, float y) {
        return y * static_cast<float>(n) >= static_cast<float>(i) &&
               y * static_cast<float>(n) < static_cast<float>(i + 1);
    };
}
// Band `i` of `n` equal vertical bands, hoist first.
Shape VBand(int i, int n) {
    return [=](float x, float) {
        // Dividing by the aspect brings x to the range 0 to 1 first: with n = 3, x = 0.75 gives
        // 1.5, the middle band.
        float b = x / kAspect * static_cast<float>(n);
        return b >= static_cast<float>(i) && b < static_cast<float>(i + 1);
    };
}
Shape Box(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
// An upright cross whose bars meet at (cx, cy), each `half` wide on either side.
Shape Cross(float cx, float cy, float half) {
    // Each test ignores the other axis, so both bars run from edge to edge.
    return [=](float x, float y) { return std::abs(x - cx) < half || std::abs(y - cy) < half; };
}
// The two diagonals of the flag, `half` wide on either side.
Shape Saltire(float half) {
    return [=](float x, float y) {
        // Dividing by the length of the diagonal turns the line equation into a true distance, so
        // `half` is in height units. The point (0.75, 0.6) is 0.15 / 1.803, about 0.083, from both
        // diagonals and lies inside a saltire of 0.09.
        float norm = std::sqrt(kAspect * kAspect + 1);
        float down = std::abs(y * kAspect - x) / norm;
        float up = std::abs((1 - y) * kAspect - x) / norm;
        return down < half || up < half;
    };
}
Shape Disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
}
Shape Ring(float cx, float cy, float inner, float outer) {
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // The inner edge counts as ring, and Disc leaves its own edge out, so a disc of radius
        // `inner` at the same centre fits without gap or overlap.
        return d >= inner * inner && d < outer * outer;
    };
}
// A wedge from the hoist, its tip `depth` into the flag at mid height.
Shape Hoist(float depth) {
    // The bracket is 0 at top and bottom and 1 at mid height. With a depth of 0.7, the wedge
    // reaches x = 0.35 at y = 0.25.
    return [=](float x, float y) { return x < depth * (1 - std::abs(2 * y - 1)); };
}
// The half below the diagonal from the top of the hoist to the bottom of the fly.
Shape LowerDiagonal() {
    // y grows downwards, so the bottom of the hoist (0, 1) is inside and the top of the fly (1.5,
    // 0) is not.
    return [](float x, float y) { return y * kAspect > x; };
}
Shape Border(float width) {
    return [=](float x, float y) { return x < width || x > kAspect - width || y < width || y > 1 - width; };
}
// A five-pointed star, point up, `r` from its centre to a point.
Shape Star(float cx, float cy, float r) {
    // Corner i sits at 2i and 2i + 1. The corners are worked out once per star and copied into the
    // closure, not recomputed for each sample.
    std::array<float, 20> corners{};
    for (int i = 0; i < 10; ++i) {
        float radius = i % 2 == 0 ? r : r * 0.4f;
        // Steps of 36 degrees starting at -90: corner 0 lands at (cx, cy - r), which is up because
        // y grows downwards. Even corners are points, odd ones the notches between them.
        float angle = std::numbers::pi_v<float> * (static_cast<float>(i) / 5.0f - 0.5f);
        corners[static_cast<size_t>(2 * i)] = cx + radius * std::cos(angle);
        corners[static_cast<size_t>(2 * i + 1)] = cy + radius * std::sin(angle);
    }
    return [corners](float x, float y) {
        bool inside = false;
        // Even-odd test: each outline edge crossed to the right of the point flips the answer. j
        // starts at 9 so that the edge from the last corner to the first is included.
        for (size_t i = 0, j = 9; i < 10; j = i++) {
            float xi = corners[2 * i], yi = corners[2 * i + 1], xj = corners[2 * j], yj = corners[2 * j + 1];
            // The first half rejects horizontal edges, so the division by yj - yi is never by
            // zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}

// The number of colours sets the band size, and their order runs from the top, or from the hoist
// when vertical. Three colours give thirds.
std::vector<Layer> Bands(std::initializer_list<Colour> colours, bool vertical = false) {
    std::vector<Layer> layers;
    int n = static_cast<int>(colours.size()), i = 0;
    for (Colour c : colours) {
        layers.push_back({vertical ? VBand(i, n) : HBand(i, n), c});
        ++i;
    }
    return layers;
}

// Works on its own copy of the base; the added layers go to the end and are therefore painted over
// it.
std::vector<Layer> Then(std::vector<Layer> base, std::initializer_list<Layer> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const std::vector<Design>& Designs() {
    // Built on the first call and kept for the rest of the run, which the painters made in
    // Register rely on. Layer order matters: in "moonrise" a navy disc set off-centre over a gold
    // one leaves a crescent.
    static const std::vector<Design> designs = {
        {"aurora", Bands({kTeal, kWhite, kViolet})},
        {"glacier", Bands({kNavy, kWhite, kSky}, true)},
        {"tundra", Then(Bands({kGreen, kWhite, kGreen}), {{Disc(0.75f, 0.5f, 0.14f), kRed}})},
        {"fjord",
         {{Field(), kNavy}, {Cross(0.55f, 0.5f, 0.09f), kOrange}, {Disc(0.55f, 0.5f, 0.13f), kOrange}}},
        {"ember",
         {{Field(), kOrange}, {Cross(0.55f, 0.5f, 0.12f), kWhite}, {Cross(0.55f, 0.5f, 0.05f), kMaroon}}},
        {"harbor", {{Field(), kGold}, {Saltire(0.09f), kNavy}, {Disc(0.75f, 0.5f, 0.12f), kWhite}}},
        {"sunpeak",
         {{Field(), kSky}, {Disc(0.75f, 0.62f, 0.3f), kGold}, {Box(0, 0.72f, kAspect, 1), kWhite}}},
        {"drift", Then(Bands({kWhite, kTeal}), {{Hoist(0.7f), kMaroon}})},
        {"polaris", {{Field(), kNavy}, {Star(0.45f, 0.5f, 0.28f), kWhite}}},
        {"cinder", Bands({kBlack, kOrange, kBlack}, true)},
        {"meadow", {{Field(), kGold}, {LowerDiagonal(), kDarkGreen}}},
        {"coral", {{Field(), kOrange}, {Border(0.08f), kWhite}, {Disc(0.75f, 0.5f, 0.2f), kWhite}}},
        {"frostline", Then(Bands({kBlue, kWhite, kBlue, kWhite, kBlue}),
                           {{Box(0, 0, 0.6f, 0.6f), kNavy}, {Star(0.3f, 0.3f, 0.2f), kWhite}})},
        {"kestrel", {{Field(), kMaroon}, {Box(0, 0, 0.4f, 1), kGold}, {Star(0.95f, 0.5f, 0.24f), kWhite}}},
        {"lagoon",
         Then(Bands({kCyan, kGold, kCyan}), {{Hoist(0.75f), kRed}, {Star(0.25f, 0.5f, 0.14f), kWhite}})},
        {"moonrise", {{Field(), kNavy}, {Disc(0.7f, 0.5f, 0.3f), kGold}, {Disc(0.8f, 0.45f, 0.26f), kNavy}}},
        {"saffron", Then(Bands({kOrange, kPurple}), {{Ring(0.75f, 0.5f, 0.16f, 0.24f), kWhite}})},
        {"timber", {{Field(), kBrown}, {Cross(0.75f, 0.5f, 0.1f), kGold}}},
        {"basalt", Then(Bands({kGrey, kBlack, kGrey}), {{Disc(0.75f, 0.5f, 0.12f), kRed}})},
        {"skerry", {{Field(), kWhite}, {Cross(0.55f, 0.5f, 0.08f), kBlue}, {Border(0.06f), kRed}}},
        {"zephyr", {{Field(), kSky}, {LowerDiagonal(), kWhite}, {Disc(0.75f, 0.5f, 0.12f), kNavy}}},
        {"bramble", Then(Bands({kPurple, kWhite, kPurple}, true), {{Star(0.75f, 0.5f, 0.22f), kGold}})},
        {"ironwood",
         {{Field(), kOlive}, {Ring(0.75f, 0.5f, 0.26f, 0.33f), kWhite}, {Star(0.75f, 0.5f, 0.2f), kWhite}}},
        {"halcyon",
         {{Field(), kNavy}, {Box(0, 0.42f, kAspect, 0.58f), kGold}, {Disc(0.75f, 0.5f, 0.2f), kGold}}},
        {"vesper", {{Field(), kBlack}, {Border(0.07f), kGold}, {Disc(0.75f, 0.5f, 0.22f), kRed}}},
        {"rimewatch",
         {{Field(), kIce},
          {Saltire(0.05f), kWhite},
          {Cross(0.75f, 0.5f, 0.05f), kWhite},
          {Disc(0.75f, 0.5f, 0.1f), kBlue}}},
    };
    return designs;
}

// Four samples a pixel, so the edges of discs and diagonals come out smooth.
void PaintDesign(const Design& design, Engine::Bitmap& out) {
    constexpr int kW = FlagPictures::kWidth, kH = FlagPictures::kHeight;
    // The centres of the four quarters of a pixel.
    constexpr float kOffsets[2] = {0.25f, 0.75f};
    out.width = kW;
    out.height = kH;
    // Four bytes a pixel. This also drops whatever size and content the caller's bitmap had.
    out.rgba.assign(static_cast<size_t>(kW * kH * 4), 0);
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            int sum[4] = {0, 0, 0, 0};
            for (float oy : kOffsets)
                for (float ox : kOffsets) {
                    // Both axes are divided by the height to keep the units square, so kWidth has
                    // to be kAspect times kHeight for the fly to land at x = kAspect.
                    float x = (static_cast<float>(px) + ox) / kH, y = (static_cast<float>(py) + oy) / kH;
                    Colour c{};
                    // Runs through all layers without stopping, because the last one that covers
                    // the point wins.
                    for (const Layer& layer : design.layers)
                        if (layer.shape(x, y)) c = layer.colour;
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                }
            // Rows follow each other from the top. An edge pixel with two white and two black
            // samples gets red (245 + 245 + 24 + 24) / 4 = 134, rounded down.
            uint8_t* p = &out.rgba[static_cast<size_t>((py * kW + px) * 4)];
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<uint8_t>(sum[k] / 4);
        }
}

std::string SpriteName(const Design& design) {
    return std::string("flags/") + design.name;
}

} // namespace

void FlagPictures::Register() {
    for (const Design& design : Designs()) {
        std::string name = SpriteName(design);
        // A name already in the library keeps its picture, so a second call adds nothing.
        if (Engine::PictureLibrary::Has(name)) continue;
        // Captures a reference into the static table, which is still there whenever the library
        // calls the painter later.
        Engine::PictureLibrary::Register(name, [&design](Engine::Bitmap& out) { PaintDesign(design, out); });
    }
}

const std::vector<std::string>& FlagPictures::Names() {
    // The lambda runs once, on the first call; the names keep the table's order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Design& design : Designs())
            all.push_back(SpriteName(design));
        return all;
    }();
    return names;
}

// The name must include the "flags/" prefix: "flags/aurora" matches, "aurora" does not. When
// nothing matches, `out` is left untouched.
bool FlagPictures::Paint(std::string_view spriteName, Engine::Bitmap& out) {
    for (const Design& design : Designs())
        if (SpriteName(design) == spriteName) {
            PaintDesign(design, out);
            return true;
        }
    return false;
}
