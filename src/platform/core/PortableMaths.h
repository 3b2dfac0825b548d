#pragma once

namespace Engine {

// The float trigonometry of the C library, computed the same way on every platform.
//
// glibc and the browser's C library (musl) round sinf, cosf, acosf and their kin differently in
// the last bit for a few inputs in a hundred, and the physics library calls them inside its joint
// limits and its integration of spinning bodies: a ragdoll then lands a frame apart. So the
// program defines those C functions itself (PortableMaths.cpp) with these, and every caller in
// the program and in the libraries it loads reaches them instead of the C library's.
//
// Each one works in double with nothing but +, -, *, / and sqrt, which IEEE 754 rounds exactly,
// so the same input gives the same bits everywhere. Below 2^24 (every angle a game meets) the
// result is the correctly rounded float but for a rare tie; beyond it the sine and its kin are
// only approximate.
float PortableSin(float x);
float PortableCos(float x);
// Both, from one reduction of the angle: the same bits as the two calls.
void PortableSinCos(float x, float& sine, float& cosine);
float PortableTan(float x);
float PortableAsin(float x);
float PortableAcos(float x);
float PortableAtan(float x);
float PortableAtan2(float y, float x);

} // namespace Engine
