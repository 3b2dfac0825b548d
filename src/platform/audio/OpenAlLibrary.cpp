// The sound library, loaded when the first sound device is opened: a run without sound never
// loads it nor the sound servers behind it. The browser links it in.
#ifndef __EMSCRIPTEN__

#include "platform/core/SharedLibrary.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace {
// The static is built on the first call, from whichever wrapper below runs first, and that one
// object then serves them all. C++ makes this initialisation run once even if two threads arrive
// together.
Engine::SharedLibrary& OpenAl() {
    static Engine::SharedLibrary library("libopenal.so.1");
    return library;
}
} // namespace

using Engine::CallShared;

extern "C" {

// Each wrapper here has the C name and signature that the OpenAL headers declare, so ordinary
// calls in the program link to it. The template argument carries the signature at compile time and
// the string names the symbol. The compiler does not compare the two, so a new wrapper must spell
// both alike.
ALCdevice* alcOpenDevice(const ALCchar* name) {
    return CallShared<&alcOpenDevice>(OpenAl(), "alcOpenDevice", name);
}
ALCboolean alcCloseDevice(ALCdevice* device) {
    return CallShared<&alcCloseDevice>(OpenAl(), "alcCloseDevice", device);
}
// Function addresses obtained this way belong to the library, so calls through them do not pass
// through these wrappers.
void* alcGetProcAddress(ALCdevice* device, const ALCchar* name) {
    return CallShared<&alcGetProcAddress>(OpenAl(), "alcGetProcAddress", device, name);
}
ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attributes) {
    return CallShared<&alcCreateContext>(OpenAl(), "alcCreateContext", device, attributes);
}
void alcDestroyContext(ALCcontext* context) {
    CallShared<&alcDestroyContext>(OpenAl(), "alcDestroyContext", context);
}
// The al* calls below act on the current context, so this must succeed before them. A null context
// detaches the current one, which is done before destroying it.
ALCboolean alcMakeContextCurrent(ALCcontext* context) {
    return CallShared<&alcMakeContextCurrent>(OpenAl(), "alcMakeContextCurrent", context);
}
void alGenBuffers(ALsizei n, ALuint* buffers) {
    CallShared<&alGenBuffers>(OpenAl(), "alGenBuffers", n, buffers);
}
void alDeleteBuffers(ALsizei n, const ALuint* buffers) {
    CallShared<&alDeleteBuffers>(OpenAl(), "alDeleteBuffers", n, buffers);
}
// The size counts bytes, not samples: 100 mono 16-bit samples are 200.
void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency) {
    CallShared<&alBufferData>(OpenAl(), "alBufferData", buffer, format, data, size, frequency);
}
void alGenSources(ALsizei n, ALuint* sources) {
    CallShared<&alGenSources>(OpenAl(), "alGenSources", n, sources);
}
void alDeleteSources(ALsizei n, const ALuint* sources) {
    CallShared<&alDeleteSources>(OpenAl(), "alDeleteSources", n, sources);
}
void alSourcei(ALuint source, ALenum param, ALint value) {
    CallShared<&alSourcei>(OpenAl(), "alSourcei", source, param, value);
}
void alSourcef(ALuint source, ALenum param, ALfloat value) {
    CallShared<&alSourcef>(OpenAl(), "alSourcef", source, param, value);
}
void alSource3f(ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z) {
    CallShared<&alSource3f>(OpenAl(), "alSource3f", source, param, x, y, z);
}
void alSourcePlay(ALuint source) {
    CallShared<&alSourcePlay>(OpenAl(), "alSourcePlay", source);
}
void alSourceStop(ALuint source) {
    CallShared<&alSourceStop>(OpenAl(), "alSourceStop", source);
}

} // extern "C"

#endif
