#pragma once

namespace Engine {

// GLSL of everything drawn in the scene, one source with a define per look:
//   LIT     sun, hemispheric ambient, highlights, rim and sky reflections ("Standard")
//   ICE     lit, with streaks that scroll with the road, sky reflections and glints
//   GLASS   lit, see-through, brighter and more opaque at grazing angles
//   GLOW    unlit and pulsing, for what should catch the eye (boosts)
//   UNLIT   colour times texture (text, sprites, particles, trails, lines)
// All of them fog with distance. Vertices carry position, normal, uv and colour. TEXTURED reads
// the texture; without it the texture is taken as white, which saves a texture read per pixel.
struct GlSceneShader {
    static const char* const kVertex;
    static const char* const kFragment;
};

} // namespace Engine
