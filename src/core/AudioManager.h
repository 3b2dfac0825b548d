#pragma once

#include "core/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace Managers {

// Every sound of the game. Three sources (music, effects, and the skate stride alone on its own)
// and all the clips are scene settings; callers name a play function and nothing else. Each
// function sets its source's pitch before it starts the clip, and that pitch stays on the source
// until the next function sets it. The sources must live under this object so they survive
// scene loads with it.
class AudioManager : public Singleton<AudioManager> {
public:
    Engine::Weak<Engine::AudioSource> musicSource;
    Engine::Weak<Engine::AudioSource> sfxSource;
    Engine::Weak<Engine::AudioSource> extraSfxSource;
    Engine::ClipRef musicClip;
    Engine::ClipRef winMusic;
    Engine::ClipRef failMusic;
    Engine::ClipRef collectSfx;
    Engine::ClipRef buttonClickSfx;
    Engine::ClipRef pellarinSfx;
    Engine::ClipRef finishLineSfx;
    Engine::ClipRef obstacleHitSfx;
    Engine::ClipRef iceSkateSoundSfx;
    Engine::ClipRef speedUpSoundSfx;
    Engine::ClipRef glassShatterSfx;
    Engine::ClipRef bodyFallSoundSfx;

    static void Describe(Engine::FieldList<AudioManager>& f);

    void PlayMusic(bool isPlaying);
    void PlayFailMusic();
    void PlayWinMusic();
    void PlayButtonClick();
    void PlayPellarinSfx();
    void PlayCollect();
    void PlaySpeedUpCollect();
    void PlayObstacleHit();
    void PlayFinishLine();
    void PlayGlassShatter();
    void PlayBodyFallSound();
    void PlayIceSkateSfx();

private:
    bool Ready(const Engine::Weak<Engine::AudioSource>& source, const char* name);
    void OneShot(const Engine::Weak<Engine::AudioSource>& source, float pitch, const Engine::ClipRef& clip);
    void PlayJingle(const Engine::ClipRef& clip);

    bool reportedMissingSource_ = false;
};

} // namespace Managers
