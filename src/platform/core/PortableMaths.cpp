#include "platform/core/PortableMaths.h"

#include <cmath>
#include <cstdint>

namespace Engine {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoOverPi = 2 / kPi;
// pi/2 in two parts: the first has 29 significant bits, so its product with any quadrant count
// below 2^24 is exact, and the second carries the rest.
constexpr double kHalfPiHigh = 0x1.921fb54p+0;
constexpr double kHalfPiLow = 9.920935796805404e-10;
constexpr double kSqrt3 = 1.7320508075688772;

// x - k pi/2 for the nearest whole k, with k's two low bits. Below 2^24, where floats are whole
// numbers apart, the reduction is exact to far below a float's ulp; beyond it a turn is taken off
// first, which is only approximate but the same everywhere.
int Reduce(double x, double& r) {
    if (std::fabs(x) >= 0x1p24) x = std::fmod(x, 2 * kPi);
    double k = std::nearbyint(x * kTwoOverPi);
    r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    return static_cast<int>(static_cast<std::int64_t>(k) & 3);
}

// Taylor series on |r| <= pi/4 (and a little beyond), cut where the next term is below 1e-16.
double SinPoly(double r) {
    double r2 = r * r;
    double p = 1.0 / 1307674368000;
    p = p * r2 - 1.0 / 6227020800;
    p = p * r2 + 1.0 / 39916800;
    p = p * r2 - 1.0 / 362880;
    p = p * r2 + 1.0 / 5040;
    p = p * r2 - 1.0 / 120;
    p = p * r2 + 1.0 / 6;
    return r - r * r2 * p;
}

double CosPoly(double r) {
    double r2 = r * r;
    double p = 1.0 / 20922789888000;
    p = p * r2 - 1.0 / 87178291200;
    p = p * r2 + 1.0 / 479001600;
    p = p * r2 - 1.0 / 3628800;
    p = p * r2 + 1.0 / 40320;
    p = p * r2 - 1.0 / 720;
    p = p * r2 + 1.0 / 24;
    p = p * r2 - 1.0 / 2;
    return 1 + r2 * p;
}

// atan(a) for a >= 0 (infinity included) to double accuracy: beyond 1 it is pi/2 - atan(1/a),
// beyond tan(pi/12) it is pi/6 + atan of what is left, and there the series converges quickly.
double AtanOfPositive(double a) {
    bool inverted = a > 1;
    if (inverted) a = 1 / a;
    bool shifted = a > 2 - kSqrt3;
    if (shifted) a = (a * kSqrt3 - 1) / (a + kSqrt3);
    // a - a^3/3 + a^5/5 - ..., to a^29.
    double a2 = a * a;
    double p = 0;
    for (int n = 14; n >= 1; --n)
        p = (n % 2 ? -1.0 : 1.0) / (2 * n + 1) + a2 * p;
    double t = a + a * a2 * p;
    if (shifted) t += kPi / 6;
    return inverted ? kHalfPi - t : t;
}

} // namespace

float PortableSin(float x) {
    if (x == 0 || std::isnan(x)) return x;
    if (std::isinf(x)) return NAN;
    double r;
    switch (Reduce(x, r)) {
    case 0:
        return static_cast<float>(SinPoly(r));
    case 1:
        return static_cast<float>(CosPoly(r));
    case 2:
        return static_cast<float>(-SinPoly(r));
    default:
        return static_cast<float>(-CosPoly(r));
    }
}

float PortableCos(float x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return NAN;
    double r;
    switch (Reduce(x, r)) {
    case 0:
        return static_cast<float>(CosPoly(r));
    case 1:
        return static_cast<float>(-SinPoly(r));
    case 2:
        return static_cast<float>(-CosPoly(r));
    default:
        return static_cast<float>(SinPoly(r));
    }
}

void PortableSinCos(float x, float& sine, float& cosine) {
    if (std::isnan(x)) {
        sine = cosine = x;
        return;
    }
    if (std::isinf(x)) {
        sine = cosine = NAN;
        return;
    }
    double r;
    int quadrant = Reduce(x, r);
    double s = SinPoly(r), c = CosPoly(r);
    switch (quadrant) {
    case 0:
        sine = static_cast<float>(s);
        cosine = static_cast<float>(c);
        break;
    case 1:
        sine = static_cast<float>(c);
        cosine = static_cast<float>(-s);
        break;
    case 2:
        sine = static_cast<float>(-s);
        cosine = static_cast<float>(-c);
        break;
    default:
        sine = static_cast<float>(-c);
        cosine = static_cast<float>(s);
        break;
    }
    if (x == 0) sine = x;
}

float PortableTan(float x) {
    if (x == 0 || std::isnan(x)) return x;
    if (std::isinf(x)) return NAN;
    double r;
    int quadrant = Reduce(x, r);
    double s = SinPoly(r), c = CosPoly(r);
    return static_cast<float>(quadrant % 2 ? -c / s : s / c);
}

float PortableAtan(float x) {
    if (std::isnan(x)) return x;
    return static_cast<float>(std::copysign(AtanOfPositive(std::fabs(static_cast<double>(x))), x));
}

float PortableAtan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
    double angle;
    if (ay == 0 && ax == 0)
        angle = 0;
    else if (std::isinf(ay) && std::isinf(ax))
        angle = kPi / 4;
    else if (ay <= ax)
        angle = AtanOfPositive(ay / ax);
    else
        angle = kHalfPi - AtanOfPositive(ax / ay);
    if (std::signbit(x)) angle = kPi - angle;
    return static_cast<float>(std::copysign(angle, y));
}

float PortableAsin(float x) {
    double a = std::fabs(static_cast<double>(x));
    if (!(a <= 1)) return NAN;
    double angle = AtanOfPositive(a / std::sqrt((1 - a) * (1 + a)));
    return static_cast<float>(std::copysign(angle, x));
}

float PortableAcos(float x) {
    double d = x;
    if (!(std::fabs(d) <= 1)) return NAN;
    return static_cast<float>(2 * AtanOfPositive(std::sqrt((1 - d) / (1 + d))));
}

} // namespace Engine

// The C library's own names: the linker resolves every call in the program to these, and the
// dynamic loader every call of the libraries it loads, ahead of the C library's.
extern "C" {
float sinf(float x) {
    return Engine::PortableSin(x);
}
float cosf(float x) {
    return Engine::PortableCos(x);
}
void sincosf(float x, float* s, float* c) {
    Engine::PortableSinCos(x, *s, *c);
}
float tanf(float x) {
    return Engine::PortableTan(x);
}
float asinf(float x) {
    return Engine::PortableAsin(x);
}
float acosf(float x) {
    return Engine::PortableAcos(x);
}
float atanf(float x) {
    return Engine::PortableAtan(x);
}
float atan2f(float y, float x) {
    return Engine::PortableAtan2(y, x);
}
}
