/*
 * Turns a sky material into plain settings and supplies the shader that draws them. SkyLook::From
 * reads the material, Features reduces the result to a bit mask, and Defines turns the mask into
 * text that must stand ahead of kFragment, where it switches whole layers on. CloudNoise makes the
 * tiling picture that the fragment shader samples for clouds and aurora. A new optional layer
 * therefore needs a setting, a bit, a define and a shader block that agree.
 */
#include "platform/render/Sky.h"

#include "platform/render/Material.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {

namespace {

// Relies on a failed lookup leaving `v` alone, which is why the result is not checked; ColorOr
// does the same.
float FloatOr(const Material& m, int id, float fallback) {
    float v = fallback;
    m.properties().TryGetFloat(id, v);
    return v;
}

Rgba ColorOr(const Material& m, int id, Rgba fallback) {
    Rgba v = fallback;
    m.properties().TryGetColor(id, v);
    return v;
}

} // namespace

// Each default set by SkyLook serves as its own fallback, so a material needs to name only what it
// changes. The zenith is the exception: it is taken from the material's colour in every case.
SkyLook SkyLook::From(const Material& m) {
    SkyLook look;
    look.zenith = m.color;
    look.horizon = ColorOr(m, NameId("_HorizonColor"), look.horizon);
    look.ground = ColorOr(m, NameId("_GroundColor"), look.ground);
    look.exponent = FloatOr(m, NameId("_Exponent"), look.exponent);
    look.sunSize = FloatOr(m, NameId("_SunSize"), look.sunSize);
    look.clouds = FloatOr(m, NameId("_Clouds"), look.clouds);
    look.cloudColor = ColorOr(m, NameId("_CloudColor"), look.cloudColor);
    look.stars = FloatOr(m, NameId("_Stars"), look.stars);
    look.aurora = FloatOr(m, NameId("_Aurora"), look.aurora);
    look.auroraColor = ColorOr(m, NameId("_AuroraColor"), look.auroraColor);
    return look;
}

int SkyLook::Features() const {
    int features = 0;
    // A disc this small is less than a pixel, and its glow was never drawn.
    if (sunSize >= 0.0001f) features |= kSun;
    // An amount of zero or below leaves its bit clear, so the shader is built without that layer's
    // work instead of multiplying it by nothing.
    if (clouds > 0) features |= kClouds;
    if (stars > 0) features |= kStars;
    if (aurora > 0) features |= kAurora;
    return features;
}

// Each define ends its own line, so the shader source can follow directly. The order is fixed, so
// equal masks give equal text; a mask of 0 gives an empty string.
std::string SkyShader::Defines(int features) {
    std::string defines;
    if (features & SkyLook::kSun) defines += "#define SUN\n";
    if (features & SkyLook::kClouds) defines += "#define CLOUDS\n";
    if (features & SkyLook::kStars) defines += "#define STARS\n";
    if (features & SkyLook::kAurora) defines += "#define AURORA\n";
    return defines;
}

// Sums five layers of smoothed random values, each with twice the detail and half the strength of
// the one before. The result depends on `size` alone, so it is the same on each run.
void SkyShader::CloudNoise(int size, std::vector<uint8_t>& rgba) {
    // Value noise on lattices that divide `size`, so the picture tiles without a seam.
    auto lattice = [](int x, int y, int octave) {
        // Mixes the lattice point and octave into a repeatable value from 0 to 1. The arithmetic
        // is unsigned because it is meant to overflow, which is well defined only there.
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                     static_cast<uint32_t>(octave) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    // Fills everything with 255, so alpha is already opaque; the loop writes just the three colour
    // bytes.
    rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sum = 0, amplitude = 0.5f, total = 0;
            for (int octave = 0; octave < 5; ++octave) {
                // Lattice cells across the picture: 4, 8, 16, 32 and 64. At size 256, x = 100 in
                // the first octave lands at 100 x 4 / 256 = 1.5625, which is cell 1 and 0.5625 of
                // the way across.
                int period = 4 << octave;
                float fx = static_cast<float>(x) * static_cast<float>(period) / static_cast<float>(size);
                float fy = static_cast<float>(y) * static_cast<float>(period) / static_cast<float>(size);
                int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
                // Eases the fraction so the slope is zero at lattice points, hiding the grid's
                // creases: 0.5625 becomes about 0.593.
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                // The last cell blends back to the first point, 3 + 1 wrapping to 0 in a period of
                // 4. Without this the picture's opposite edges would not meet.
                int x1 = (ix + 1) % period, y1 = (iy + 1) % period;
                float a = lattice(ix, iy, octave), b = lattice(x1, iy, octave);
                float c = lattice(ix, y1, octave), d = lattice(x1, y1, octave);
                // Blends the four corners in one expression: tx = ty = 0 leaves a, and tx = ty = 1
                // leaves d.
                sum += amplitude * (a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty);
                total += amplitude;
                amplitude *= 0.5f;
            }
            // The strengths add up to 0.96875, so dividing by their total restores the full range
            // before scaling to a byte.
            uint8_t v = static_cast<uint8_t>(std::lround(std::clamp(sum / total, 0.0f, 1.0f) * 255.0f));
            uint8_t* px =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            px[0] = px[1] = px[2] = v;
        }
}

// Needs no vertex buffer: vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one triangle
// that covers the screen. The direction runs from the near plane to the far one and is left
// unnormalised for the fragment stage. Depth comes out as exactly 1, so over a buffer cleared to 1
// the depth test has to accept equal values.
const char* const SkyShader::kVertex = R"(
uniform mat4 uInverseViewProj;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInverseViewProj * vec4(p, -1.0, 1.0);
    vDirection = far.xyz / far.w - near.xyz / near.w;
    // On the far plane, so the depth test leaves it only where nothing was drawn.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Layers go on from back to front: gradient, sun glow, stars, aurora, clouds, then the sun's disc,
// which therefore shows over the clouds. uSunDir must be a unit vector towards the sun, opposite
// to the way its light travels. The x of uShape must be below its y, as smoothstep needs rising
// edges. A cloud amount of 0.5 makes cover rise between noise values 0.375 and 0.675, and a star
// amount of 1 lights about 4 cells in 100.
const char* const SkyShader::kFragment = R"(
in vec3 vDirection;
layout(location = 0) out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uCloudColor;
uniform vec3 uAuroraColor;
uniform vec4 uShape;   // cos of the sun disc's radius, cos of 0.8 of it, exponent, clouds
uniform vec4 uMotion;  // aurora, time, stars, 0
uniform sampler2D uNoise; // tiling cloudy noise in red, made once on the CPU; cheaper than computing it here

// sin(x) to within 0.001: a parabola through each half wave, bent towards the sine. A software
// rasteriser's own sine is several times the work.
float Wave(float x) {
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * t * (1.0 - abs(t));
    return y + 0.225 * y * (abs(y) - 1.0);
}

float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

void main() {
    vec3 d = normalize(vDirection);
    float h = d.y;
    float time = uMotion.y;
    // The zenith takes over above the horizon and the ground below it, each blended into the
    // horizon's colour across a thin band; one side's power is needed per pixel, not both.
    bool up = h >= 0.0;
    float t = pow(up ? min(h, 1.0) : min(-h * 3.0, 1.0), up ? uShape.z : 0.7);
    float band = smoothstep(-0.015, 0.015, h);
    vec3 colour = mix(uHorizon, up ? uZenith : uGround, t * (up ? band : 1.0 - band));

    float toSun = dot(d, uSunDir);
    float glow = max(toSun, 0.0);
#if defined(SUN)
    float g3 = glow * glow * glow, g6 = g3 * g3, g12 = g6 * g6, g24 = g12 * g12;
    colour += uSunColor * (0.18 * g3 * glow * glow + 0.35 * g24 * g24);
#endif

#if defined(STARS) || defined(AURORA)
    float elevation = asin(clamp(h, -1.0, 1.0));
    float azimuth = atan(d.x, d.z);
#endif
#if defined(STARS)
    if (h > 0.0) {
        // One candidate star per small cell of the sphere, drawn as a dot, not as the cell.
        vec2 cell = vec2(azimuth, elevation) * 160.0;
        vec2 id = floor(cell);
        float star = step(1.0 - 0.04 * uMotion.z, Hash(id));
        float dot_ = smoothstep(0.3, 0.05, length(fract(cell) - 0.5));
        float twinkle = 0.65 + 0.35 * Wave(time * 2.5 + Hash(id + 3.1) * 40.0);
        colour += vec3(star * dot_ * twinkle * smoothstep(0.03, 0.2, h));
    }
#endif
#if defined(AURORA)
    if (h > 0.0) {
        // A waving curtain low over the horizon, green at its foot and violet above. The noise is
        // always magnified here, so its top level is read without working out a level.
        float wave = textureLod(uNoise, vec2(azimuth * 0.2 + time * 0.004, 0.3), 0.0).r - 0.5;
        float foot = 0.16 + wave * 0.14;
        float above = elevation - foot;
        float curtain = exp(above < 0.0 ? -above * above / 0.0015 : -above * 7.0);
        float rays = 0.55 + 0.45 * textureLod(uNoise, vec2(azimuth * 3.5 + time * 0.02, 0.7), 0.0).r;
        vec3 tint = mix(uAuroraColor, vec3(0.55, 0.3, 0.95), smoothstep(0.0, 0.25, above));
        colour += tint * curtain * rays * uMotion.x * 0.7;
    }
#endif
#if defined(CLOUDS)
    if (h > 0.0) {
        vec2 p = d.xz / (h + 0.15) * 0.9 + vec2(time * 0.006, 0.0);
        float n = texture(uNoise, p * 0.16).r * 0.7 + texture(uNoise, p * 0.5 + vec2(0.0, time * 0.003)).r * 0.3;
        // Averaged noise bunches up around one half; spread it back out.
        n = clamp((n - 0.5) * 2.2 + 0.5, 0.0, 1.0);
        float threshold = 1.0 - uShape.w;
        float cover = smoothstep(threshold * 0.75, threshold * 0.75 + 0.3, n) * smoothstep(0.0, 0.18, h);
        vec3 cloud = uCloudColor * (0.82 + 0.18 * n + 0.25 * glow);
        colour = mix(colour, cloud, cover * 0.92);
    }
#endif
#if defined(SUN)
    float disc = smoothstep(uShape.x, uShape.y, toSun);
    colour = mix(colour, uSunColor * 1.3 + vec3(0.25), disc * smoothstep(-0.02, 0.02, h));
#endif
    fragColor = vec4(colour, 1.0);
}
)";

} // namespace Engine
