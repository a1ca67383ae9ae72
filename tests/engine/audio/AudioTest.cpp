#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Runtime.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;

namespace {

/// Records what the service asks of a backend.
class RecordingBackend : public AudioBackend {
public:
    // One request to the backend. Stop and StopAll fill in only the leading fields and leave the
    // rest at these defaults.
    struct Call {
        std::string what;
        int voice = 0;
        bool loop = false;
        size_t samples = 0;
    };
    std::vector<Call> calls;

    // Keeps just the number of samples and not the clip itself; a null clip counts as 0 samples.
    // The unnamed float is not recorded.
    void Start(int voice, std::shared_ptr<const SoundClip> clip, float, bool loop) override {
        calls.push_back({"start", voice, loop, clip ? clip->Samples().size() : 0});
    }
    void Stop(int voice) override { calls.push_back({"stop", voice}); }
    void StopAll() override { calls.push_back({"stopAll"}); }
};

class AudioTest : public ::testing::Test {
protected:
    // Clear runs before the backend is set, so nothing it may ask for lands in calls, and the
    // tests can count from zero. Fresh settings in memory hold no "Sound" key, which means not
    // muted.
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
        Settings::UseMemory();
        Audio::Clear();
        Audio::SetBackend(&backend);
        Audio::Register("ping", SoundSynth::Render({SynthNote{Waveform::Sine, 880.0f, 880.0f, 0.1f}}));
        Audio::Register("hiss", SoundSynth::Render({SynthNote{Waveform::Noise, 0.0f, 0.0f, 0.2f}}));
    }
    void TearDown() override {
        // The backend is a member of the fixture while Audio keeps a plain pointer to it, so it
        // must be detached before the fixture is destroyed. The listener may refer to locals of
        // the finished test and goes before Clear as well.
        Audio::SetBackend(nullptr);
        Audio::SetListener(nullptr);
        Audio::Clear();
        Settings::UseMemory();
    }
    RecordingBackend backend;
};

} // namespace

TEST_F(AudioTest, PlayedSoundsAreReportedAndHandedToTheBackend) {
    std::vector<std::string> heard;
    Audio::SetListener([&](const SoundReport& report) { heard.push_back(report.name); });
    Audio::Play("ping");
    Audio::Play("ping");
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(backend.calls[0].what, "start");
    EXPECT_FALSE(backend.calls[0].loop);
    // The tone lasts 0.1 s, so its length in samples is a tenth of the default rate.
    EXPECT_EQ(backend.calls[0].samples, static_cast<size_t>(0.1 * SoundSynth::SampleRate));
    // Playing the same sound twice takes two voices, so the second does not replace the first.
    EXPECT_NE(backend.calls[0].voice, backend.calls[1].voice);
    EXPECT_EQ(heard, (std::vector<std::string>{"ping", "ping"}));
    EXPECT_EQ(Audio::Played().size(), 2u);
}

TEST_F(AudioTest, TheRecordOfPlayedSoundsKeepsOnlyTheLatest) {
    Audio::SetBackend(nullptr); // only the record matters here
    Audio::Play("first");
    // Together with "first" and "last" this makes MaxReports + 2 plays, so exactly the two oldest
    // entries have to go.
    for (size_t i = 0; i < Audio::MaxReports; ++i)
        Audio::Play("ping");
    Audio::Play("last");
    ASSERT_EQ(Audio::Played().size(), Audio::MaxReports);
    EXPECT_EQ(Audio::Played().front().name, "ping"); // "first" and the oldest "ping" are dropped
    EXPECT_EQ(Audio::Played().back().name, "last");
}

TEST_F(AudioTest, ALoopStartsOnceAndStopsItsOwnVoice) {
    Audio::StartLoop("hiss");
    Audio::StartLoop("hiss"); // already running: nothing new
    EXPECT_TRUE(Audio::IsLooping("hiss"));
    Audio::StopLoop("hiss");
    Audio::StopLoop("hiss"); // already stopped: nothing
    EXPECT_FALSE(Audio::IsLooping("hiss"));
    // Four calls to the service make only two to the backend; the repeated start and stop never
    // reach it.
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(backend.calls[0].what, "start");
    EXPECT_TRUE(backend.calls[0].loop);
    EXPECT_EQ(backend.calls[1].what, "stop");
    EXPECT_EQ(backend.calls[1].voice, backend.calls[0].voice);
    ASSERT_EQ(Audio::Played().size(), 1u);
    EXPECT_TRUE(Audio::Played()[0].loop);
}

TEST_F(AudioTest, TheStoredSoundSettingMutesAndAbsentMeansOn) {
    EXPECT_FALSE(Audio::Muted()); // no "Sound" key yet
    Audio::SetMuted(true);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings::GetInt("Sound", -1), 0);
    EXPECT_TRUE(Audio::Muted());
    // Drops whatever muting itself asked of the backend, so that only the Play below is measured.
    backend.calls.clear();
    Audio::Play("ping");
    // Muted: reported as such, never handed to the backend.
    EXPECT_TRUE(backend.calls.empty());
    ASSERT_EQ(Audio::Played().size(), 1u);
    EXPECT_TRUE(Audio::Played()[0].muted);
    Audio::SetMuted(false);
    EXPECT_EQ(Settings::GetInt("Sound"), 1);
    Audio::Play("ping");
    EXPECT_EQ(backend.calls.size(), 1u);
}

TEST_F(AudioTest, WithoutABackendSoundsAreStillReported) {
    Audio::SetBackend(nullptr);
    Audio::Play("ping");
    Audio::StartLoop("hiss");
    EXPECT_EQ(Audio::Played().size(), 2u);
    // The recorder still exists but is detached, so it must have seen neither sound.
    EXPECT_TRUE(backend.calls.empty());
}

TEST_F(AudioTest, AnUnknownSoundIsReportedAndWarnedAboutOnce) {
    Audio::Play("nope");
    Audio::Play("nope");
    EXPECT_TRUE(backend.calls.empty());
    // Each play is reported, but the warning comes once for the name.
    EXPECT_EQ(Audio::Played().size(), 2u);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

TEST_F(AudioTest, TheTraceRecordsEachSoundAsALine) {
    Runtime runtime;
    // Created before the sounds are played, so that it is there to record them.
    Trace trace(runtime);
    Audio::Play("ping");
    Audio::StartLoop("hiss");
    std::vector<nlohmann::json> sounds = trace.OfKind("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["name"], "ping");
    // The key is written only for loops; a plain sound has no "loop" at all rather than a false
    // one.
    EXPECT_FALSE(sounds[0].contains("loop"));
    EXPECT_EQ(sounds[1]["name"], "hiss");
    EXPECT_EQ(sounds[1]["loop"], true);
    EXPECT_TRUE(sounds[0].contains("frame"));
}

TEST(SoundSynth, NotesMixIntoOneClipAsLongAsTheLastNoteEnds) {
    SynthNote a{Waveform::Square, 440.0f, 440.0f, 0.1f, 0.5f};
    SynthNote b{Waveform::Triangle, 660.0f, 330.0f, 0.2f, 0.5f};
    // The second note starts at 0.15 s and lasts 0.2 s, so the clip ends at 0.35 s, which is 350
    // samples at the rate of 1000 used here.
    b.atSeconds = 0.15f;
    SoundClip clip = SoundSynth::Render({a, b}, 1000);
    EXPECT_EQ(clip.SampleRate(), 1000);
    EXPECT_EQ(clip.Samples().size(), 350u);
    EXPECT_NEAR(clip.DurationSeconds(), 0.35, 1e-9);
    float peak = 0.0f, gap = 0.0f;
    for (size_t i = 0; i < clip.Samples().size(); ++i) {
        peak = std::max(peak, std::abs(clip.Samples()[i]));
        // The first note fills samples 0 to 99 and the second begins at 150; the window from 105
        // to 144 keeps five samples clear of both.
        if (i >= 105 && i < 145) gap = std::max(gap, std::abs(clip.Samples()[i]));
    }
    EXPECT_GT(peak, 0.2f);
    // Mixed samples must stay within the range from -1 to 1.
    EXPECT_LE(peak, 1.0f);
    EXPECT_EQ(gap, 0.0f); // silence between the two notes
    // The same recipe gives the same samples, noise included.
    SynthNote noise{Waveform::Noise, 0.0f, 0.0f, 0.05f};
    EXPECT_EQ(SoundSynth::Render({noise}).Samples(), SoundSynth::Render({noise}).Samples());
}
