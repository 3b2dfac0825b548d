/*
 * Tests audio in two ways: by the sound it renders and by the state it reports. Render drives a
 * world frame by frame with loopback output going to a WAV file, and ReadWav and Peak then turn
 * that file into loudness per time window. When there is no loopback device the returned Wav has a
 * rate of 0, which the rendering tests take as the sign to skip. The remaining tests render
 * nothing and look at play state and at the clips themselves.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Engine;

namespace {

struct Wav {
    int channels = 0, rate = 0;
    std::vector<int16_t> samples;
};

Wav ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Wav wav;
    // Samples are read from byte 44 onwards, as after a plain WAV header; no chunks are searched
    // for. A missing or shorter file leaves the rate at 0.
    if (bytes.size() < 44) return wav;
    auto u16 = [&](size_t at) {
        // The casts to uint8_t stop bytes of 0x80 and above from sign-extending into the upper
        // bits. Samples regain their sign in the later cast to int16_t: bytes FF FF give 65535,
        // then -1.
        return static_cast<int>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    wav.channels = u16(22);
    wav.rate = u16(24) | (u16(26) << 16);
    wav.samples.resize((bytes.size() - 44) / 2);
    for (size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = static_cast<int16_t>(u16(44 + 2 * i));
    return wav;
}

// Peak of the stereo samples between two times.
int Peak(const Wav& wav, double from, double to) {
    int peak = 0;
    // Times become whole stereo frames before the doubling, so a window starts on a left sample:
    // 0.35 s at 44100 Hz is frame 15435, index 30870.
    size_t a = static_cast<size_t>(from * wav.rate) * 2,
           b = std::min(wav.samples.size(), static_cast<size_t>(to * wav.rate) * 2);
    for (size_t i = a; i < b; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(wav.samples[i])));
    return peak;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        wav_ = (std::filesystem::temp_directory_path() /
                ("rimeway-audio-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                   .string();
    }
    void TearDown() override {
        // Configure is static, so its setting outlives the test. Going back to None lets tests
        // that never call Configure, such as the headless one, run without a device.
        AudioSystem::Configure(AudioSystem::Output::None);
        std::filesystem::remove(wav_);
    }
    // Runs `seconds` of frames at 60 Hz with the loopback device and returns the rendered mix.
    template <class Setup> Wav Render(double seconds, Setup&& setup) {
        AudioSystem::Configure(AudioSystem::Output::Loopback, wav_);
        {
            // The world is destroyed at the end of this block, before ReadWav opens the file.
            World world;
            auto& source = world.CreateObject("speaker").AddComponent<AudioSource>();
            if (!world.System<AudioSystem>().hasDevice()) return {};
            int frames = static_cast<int>(std::lround(seconds * 60));
            for (int i = 0; i < frames; ++i) {
                // The callback runs ahead of the frame it is numbered for, so what it starts at
                // frame 0 belongs to the first rendered slice.
                setup(world, source, i);
                world.Frame(1.0f / 60);
            }
        }
        return ReadWav(wav_);
    }
    std::string wav_;
};

TEST_F(AudioTest, LoopbackRendersAOneShotOfTheExpectedLength) {
    Wav wav = Render(1.0, [](World&, AudioSource& s, int frame) {
        if (frame == 0) s.PlayOneShot(ClipLibrary::Get("coin"));
    });
    if (wav.rate == 0) GTEST_SKIP() << "OpenAL's loopback device is not available here";
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) / 2 / wav.rate, 1.0, 0.02);
    EXPECT_GT(Peak(wav, 0, 0.35), 3000); // the coin's ping is audible
    EXPECT_LT(Peak(wav, 0.45, 1.0), 50); // and over after its 0.35 s
}

TEST_F(AudioTest, MutedSnapshotSilencesTheMixWithinItsTransition) {
    Wav wav = Render(1.0, [](World& world, AudioSource& s, int frame) {
        if (frame == 0) {
            s.clip = ClipLibrary::Get("music");
            s.loop = true;
            s.group = MixGroup::Music;
            s.Play();
        }
        if (frame == 30)
            world.System<AudioSystem>().mixer().TransitionTo(*AudioMixer::FindSnapshot("Muted"), 0.2f);
    });
    if (wav.rate == 0) GTEST_SKIP() << "OpenAL's loopback device is not available here";
    EXPECT_GT(Peak(wav, 0.1, 0.5), 2000);
    // Frame 30 is 0.5 s in, and the 0.2 s transition ends at 0.7 s. From 0.75 s the mix must be
    // exactly zero, not merely quiet.
    EXPECT_EQ(Peak(wav, 0.75, 1.0), 0);
}

TEST_F(AudioTest, LoopbackOutputIsTheSameEveryRun) {
    auto script = [](World&, AudioSource& s, int frame) {
        if (frame % 20 == 0) {
            // Frames 0, 20 and 40 play stride, glass and stride at pitches 0.95, 1.01 and 1.00, so
            // the comparison covers pitch changes as well as different clips.
            s.pitch = 0.95f + 0.01f * static_cast<float>(frame % 7);
            s.PlayOneShot(ClipLibrary::Get(frame % 40 == 0 ? "stride" : "glass"));
        }
    };
    Wav first = Render(1.0, script);
    if (first.rate == 0) GTEST_SKIP() << "OpenAL's loopback device is not available here";
    Wav second = Render(1.0, script);
    EXPECT_EQ(first.samples, second.samples);
}

TEST_F(AudioTest, AClipTheDeviceHoldsIsLetGoAndMadeAgainTheSame) {
    ClipRef clip = ClipLibrary::Get("hit");
    // This is a copy, not a reference, because the clip's own samples are expected to be gone
    // after playing.
    const std::vector<float> made = clip->samples();
    Wav wav = Render(0.1, [&](World&, AudioSource& s, int frame) {
        if (frame == 0) s.PlayOneShot(clip);
    });
    if (wav.rate == 0) GTEST_SKIP() << "OpenAL's loopback device is not available here";
    EXPECT_GT(Peak(wav, 0, 0.1), 1000);
    // Ask this before calling samples(), which makes the data again.
    EXPECT_FALSE(clip->holdsSamples());
    EXPECT_EQ(clip->samples(), made);
}

TEST(AudioSource, HeadlessStateFollowsTheClip) {
    World world;
    auto& s = world.CreateObject("speaker").AddComponent<AudioSource>();
    s.clip = ClipLibrary::Get("win");
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    for (int i = 0; i < 60; ++i)
        world.Frame(1.0f / 60);
    EXPECT_TRUE(s.isPlaying()); // 1.6 s jingle
    for (int i = 0; i < 60; ++i)
        world.Frame(1.0f / 60);
    EXPECT_FALSE(s.isPlaying());

    s.loop = true;
    s.Play();
    // 240 frames are 4 s, two and a half passes of the 1.6 s clip, so it can still be playing only
    // by looping.
    for (int i = 0; i < 240; ++i)
        world.Frame(1.0f / 60);
    EXPECT_TRUE(s.isPlaying());
    s.PlayOneShot(ClipLibrary::Get("coin"));
    EXPECT_EQ(world.System<AudioSystem>().activeOneShots(), 1);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // Stop ends the source's one-shots along with its main clip.
    EXPECT_EQ(world.System<AudioSystem>().activeOneShots(), 0);
}

TEST(ClipLibrary, EveryClipIsMadeAndNotSilent) {
    for (const std::string& name : ClipLibrary::Names()) {
        ClipRef clip = ClipLibrary::Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.04) << name;
        // The length is known before the samples are made; they must agree.
        EXPECT_EQ(clip->samples().size(), clip->frames()) << name;
        float peak = 0;
        for (float s : clip->samples())
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    EXPECT_FALSE(ClipLibrary::Get("nope"));
}

} // namespace
