/*
 * Plays the game's music and effects through the sources and clips set on the object. A play
 * function first traces the call, then goes through a shared helper or straight to the music
 * source, and a missing source ends it there without a sound. Because tracing comes first, the
 * trace shows what the game asked for even when nothing could be heard. Music and jingles share
 * one source, so starting a jingle ends the music.
 */
#include "core/AudioManager.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace Managers {

namespace {
// Does nothing without a current world or with tracing off, so play functions may call it at any
// time.
void TraceCall(std::string_view call) {
    Engine::World* w = Engine::World::TryCurrent();
    if (w && w->trace().Enabled()) w->trace().Begin("audio").Str("call", call).BeginArgs().EndArgs();
}

void TraceCall(std::string_view call, bool arg) {
    Engine::World* w = Engine::World::TryCurrent();
    if (w && w->trace().Enabled())
        w->trace().Begin("audio").Str("call", call).BeginArgs().ArgBool(arg).EndArgs();
}
} // namespace

void AudioManager::Describe(Engine::FieldList<AudioManager>& f) {
    f.Add("musicSource", &AudioManager::musicSource)
        .Add("sfxSource", &AudioManager::sfxSource)
        .Add("extraSfxSource", &AudioManager::extraSfxSource)
        .Add("musicClip", &AudioManager::musicClip)
        .Add("winMusic", &AudioManager::winMusic)
        .Add("failMusic", &AudioManager::failMusic)
        .Add("collectSfx", &AudioManager::collectSfx)
        .Add("buttonClickSfx", &AudioManager::buttonClickSfx)
        .Add("pellarinSfx", &AudioManager::pellarinSfx)
        .Add("finishLineSfx", &AudioManager::finishLineSfx)
        .Add("obstacleHitSfx", &AudioManager::obstacleHitSfx)
        .Add("iceSkateSoundSfx", &AudioManager::iceSkateSoundSfx)
        .Add("speedUpSoundSfx", &AudioManager::speedUpSoundSfx)
        .Add("glassShatterSfx", &AudioManager::glassShatterSfx)
        .Add("bodyFallSoundSfx", &AudioManager::bodyFallSoundSfx);
}

// One flag covers all three sources: the first one found missing is logged, and later misses of
// any source just return false.
bool AudioManager::Ready(const Engine::Weak<Engine::AudioSource>& source, const char* name) {
    if (source) return true;
    // An unassigned source is a content error: reported once, and the sound is skipped.
    if (!reportedMissingSource_)
        Engine::Log(std::string("AudioManager has no ") + name + "; its sounds are skipped");
    reportedMissingSource_ = true;
    return false;
}

void AudioManager::OneShot(const Engine::Weak<Engine::AudioSource>& source, float pitch,
                           const Engine::ClipRef& clip) {
    // The name for the log is chosen by comparing addresses, so callers must pass the member
    // itself; a copy of extraSfxSource would be reported as sfxSource.
    if (!Ready(source, &source == &extraSfxSource ? "extraSfxSource" : "sfxSource")) return;
    source->pitch = pitch;
    source->PlayOneShot(clip);
}

void AudioManager::PlayJingle(const Engine::ClipRef& clip) {
    if (!Ready(musicSource, "musicSource")) return;
    // The looping music must stop first, or it would go on under the jingle. The source's clip is
    // left alone, and the music stays off until PlayMusic(true).
    musicSource->Stop();
    musicSource->loop = false;
    musicSource->PlayOneShot(clip);
}

void AudioManager::PlayMusic(bool isPlaying) {
    TraceCall("PlayMusic", isPlaying);
    if (!Ready(musicSource, "musicSource")) return;
    if (isPlaying) {
        // Clip and loop are set on each start, because a jingle or PlayMusic(false) has turned
        // looping off.
        musicSource->clip = musicClip;
        musicSource->loop = true;
        musicSource->Play();
    } else {
        musicSource->Stop();
        musicSource->loop = false;
    }
}

void AudioManager::PlayFailMusic() {
    TraceCall("PlayFailMusic");
    PlayJingle(failMusic);
}

void AudioManager::PlayWinMusic() {
    TraceCall("PlayWinMusic");
    PlayJingle(winMusic);
}

void AudioManager::PlayButtonClick() {
    TraceCall("PlayButtonClick");
    OneShot(sfxSource, 1.0f, buttonClickSfx);
}

void AudioManager::PlayPellarinSfx() {
    TraceCall("PlayPellarinSfx");
    OneShot(sfxSource, 1.0f, pellarinSfx);
}

void AudioManager::PlayCollect() {
    TraceCall("PlayCollect");
    // A pitch within 5 percent of normal varies repeated pickups. The number is drawn before
    // OneShot checks the source, so a missing source does not change how many draws are made.
    OneShot(sfxSource, RandomFloat(0.95f, 1.05f), collectSfx);
}

void AudioManager::PlaySpeedUpCollect() {
    TraceCall("PlaySpeedUpCollect");
    OneShot(sfxSource, 1.0f, speedUpSoundSfx);
}

void AudioManager::PlayObstacleHit() {
    TraceCall("PlayObstacleHit");
    OneShot(sfxSource, 1.0f, obstacleHitSfx);
}

void AudioManager::PlayFinishLine() {
    TraceCall("PlayFinishLine");
    OneShot(sfxSource, 1.0f, finishLineSfx);
}

void AudioManager::PlayGlassShatter() {
    TraceCall("PlayGlassShatter");
    OneShot(sfxSource, 1.0f, glassShatterSfx);
}

void AudioManager::PlayBodyFallSound() {
    TraceCall("PlayBodyFallSound");
    OneShot(sfxSource, 1.0f, bodyFallSoundSfx);
}

void AudioManager::PlayIceSkateSfx() {
    TraceCall("PlayIceSkateSfx");
    // Using the second source keeps this pitch of 1.03 off the effects that share sfxSource.
    OneShot(extraSfxSource, 1.03f, iceSkateSoundSfx);
}

} // namespace Managers
