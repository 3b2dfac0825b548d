/*
 * Holds the GLSL text of the scene's two shader stages as string constants. The vertex stage
 * places each vertex in the world and on the screen and hands position, normal, uv and colour on;
 * the fragment stage turns these into a shaded, fogged colour. Neither text has a #version line,
 * so one must be put in front before compiling, together with the defines that choose the
 * branches. The names and types of the passed values must agree in both texts, or the program will
 * not link.
 */
#include "platform/render/GlSceneShader.h"

namespace Engine {

// The world position is worked out once and used twice: for the clip position and, interpolated,
// for the fragment stage's view direction and fog distance. Normals go through their own matrix
// because a model matrix with uneven scale would tilt them off the surface; they are not
// normalised here, since interpolation changes their length anyway and the lit branch normalises
// per pixel. The uv is scaled before the offset is added: uv (0.5, 1) with scale 2, 2 and offset
// 0, 0.25 becomes (1, 2.25).
const char* const GlSceneShader::kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform; // scale, then offset
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColour = aColour;
    gl_Position = uViewProj * world;
}
)";

// UNLIT and GLOW are tested first and skip all lighting; whatever else is defined takes the lit
// branch, where ICE and GLASS only adjust its values. LIT itself is not tested. Fog running from
// 50 to 150 has uFog.y = 0.01, so distance 100 gives half fog. Light wraps past the edge: at ndl =
// 0 wrap is 0.5 and the sun's share 0.25 * 0.55, while the highlight is faded to 0 there. The
// final shoulder leaves values up to 0.8 alone, maps 1.2 to 0.8 + 0.4 / 2 = 1.0 and approaches
// 1.2. Emission is added after it, so it is not compressed.
const char* const GlSceneShader::kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec4 uSurface; // smoothness, metallic, rim, highlight power
uniform vec3 uCameraPos;
uniform vec3 uSunDir;  // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec4 uFog;     // start, 1 / (end - start), 1 when on, 0
uniform vec3 uFogColor;
uniform float uTime;

vec3 Environment(vec3 r) {
    float h = r.y;
    return mix(uSkyHorizon, h >= 0.0 ? uSkyZenith : uSkyGround, sqrt(abs(h)));
}

// A software rasteriser works out both sides of a branch, so fog off is a weight of 0.
vec3 Fog(vec3 colour, float distance) {
    return mix(colour, uFogColor, clamp((distance - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z);
}

// sin(x) to within 0.001: a parabola through each half wave, bent towards the sine. A software
// rasteriser's own sine is several times the work.
float Wave(float x) {
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * t * (1.0 - abs(t));
    return y + 0.225 * y * (abs(y) - 1.0);
}

// x^w for x in [0, 1] and w >= 8, as exp2 of a short series for the log about 1, where the
// highlight is bright; far from 1 both are far below a step. A software rasteriser's pow is a log
// with a division and an exp.
float Power(float x, float w) {
    float t = 1.0 - x;
    return exp2(-1.442695 * w * t * (1.0 + t * (0.5 + t * 0.33333)));
}

float Hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec4 base = uColor * vColour;
#if defined(TEXTURED)
    base *= texture(uTexture, vUv);
#endif
    vec3 toCamera = uCameraPos - vWorld;
#if defined(UNLIT)
    fragColor = vec4(Fog(base.rgb + uEmission, length(toCamera)), base.a);
#elif defined(GLOW)
    float pulse = 1.15 + 0.2 * Wave(uTime * 6.0);
    fragColor = vec4(Fog(base.rgb * pulse + uEmission, length(toCamera)), base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    // One square root gives both the way to the eye and the distance the fog needs.
    float squared = dot(toCamera, toCamera);
    float inverse = inversesqrt(squared);
    vec3 v = toCamera * inverse;
    float smoothness = uSurface.x, metallic = uSurface.y, rim = uSurface.z;
    float facing = max(dot(n, v), 0.0);
    float grazing = (1.0 - facing) * (1.0 - facing);
    float fresnel = grazing * grazing;
    vec3 albedo = base.rgb;
    float alpha = base.a;
    float diffuseWeight = 1.0 - 0.5 * metallic;
    float reflectWeight = metallic * 0.75 + fresnel * rim * 0.6;
#if defined(ICE)
    // Cool and glossy, with streaks along the road that move with its uv, fine frost across it
    // and the sky mirrored in it, strongest at grazing angles.
    float streak = smoothstep(0.72, 1.0, Wave(vUv.y * 9.0 + Wave(vUv.x * 5.0) * 1.5) * 0.5 + 0.5);
    float frost = Hash(floor(vec3(vUv * vec2(24.0, 6.0), 1.0)));
    albedo = mix(albedo * vec3(0.72, 0.88, 1.0), vec3(0.95, 0.98, 1.0), streak * 0.45 + frost * 0.06);
    smoothness = max(smoothness, 0.8);
    diffuseWeight = 0.85;
    reflectWeight = 0.18 + 0.7 * fresnel;
#endif
    float ndl = dot(n, uSunDir);
    float wrap = clamp(ndl * 0.5 + 0.5, 0.0, 1.0);
    vec3 ambient = uAmbient * mix(0.8, 1.05, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * wrap * wrap * 0.55;
    vec3 h = normalize(uSunDir + v);
    float highlight = Power(max(dot(n, h), 0.0), uSurface.w) * smoothness * smoothstep(0.0, 0.2, ndl);
    vec3 tint = mix(vec3(1.0), albedo, metallic);
    vec3 reflection = Environment(reflect(-v, n));
    vec3 colour = albedo * diffuseWeight * light + tint * (uSunColor * highlight * 1.4 + reflection * reflectWeight);
#if defined(ICE)
    // Glints: a few tiny sparks on a fine grid over the surface, twinkling.
    vec3 grid = vWorld * 14.0;
    float spark = step(0.992, Hash(floor(grid))) * smoothstep(0.25, 0.0, length(fract(grid.xz) - 0.5));
    colour += vec3(spark * (0.6 + 0.4 * Wave(uTime * 7.0 + Hash(floor(grid) + 7.0) * 30.0)));
#endif
#if defined(GLASS)
    alpha = clamp(alpha + fresnel * 0.5 + highlight, 0.0, 1.0);
#endif
    // A soft shoulder instead of a hard clip keeps bright surfaces shaded.
    vec3 over = max(colour - 0.8, 0.0);
    colour = min(colour, 0.8) + over / (1.0 + over * 2.5);
    fragColor = vec4(Fog(colour + uEmission, squared * inverse), alpha);
#endif
}
)";

} // namespace Engine
