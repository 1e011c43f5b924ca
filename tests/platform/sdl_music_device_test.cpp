/*
 * Exercises SdlMusicDevice on real files: open, play, pause, resume, stop and close, and what
 * IsAudible and PositionSeconds report after each. Sine WAVs are written to a temporary folder.
 * The format suite converts one WAV to ogg and mp3 once per suite with ffmpeg, and skips those
 * rows when ffmpeg is absent. Timing checks assume playback in real time and allow for the
 * position running ahead of what is heard by up to kDecodeStep. Checks that need audio never
 * opened before run in a child process and print yes/no flags that are matched against an expected
 * line.
 */
#include "platform/sdl_music_device.h"

#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/music_fixtures.h"
#include "support/temp_folder.h"
#include "wav_writer.h"

namespace fs = std::filesystem;

namespace {

using music_fixtures::SineWav;

// SDL_AUDIODRIVER=dummy plays in real time, so positions follow the clock.
void Wait(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string RandomBytes(std::size_t count, unsigned seed) {
    // The fixed seed gives the same noise on every run, so a failing row reproduces.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        // Only the low 8 bits of each 32-bit draw are kept, one byte per draw.
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

bool HaveFfmpeg() {
    // The shell's lookup exits with 0 only when ffmpeg is on the path; its output is discarded.
    return std::system("command -v ffmpeg > /dev/null 2>&1") == 0;
}

class SdlMusicDeviceTest : public testing::Test {
  protected:
    // Writes a sine of the given length into this test's folder and returns its path.
    std::string Wav(const std::string& name, double seconds) {
        return folder.Write(name, SineWav(seconds)).string();
    }

    // The position counts what has been decoded, which runs ahead of what
    // has been heard in steps of up to 0.19 s.
    static constexpr double kDecodeStep = 0.19;

    void ExpectJustStarted() {
        EXPECT_TRUE(device.IsAudible());
        ASSERT_TRUE(device.PositionSeconds().has_value());
        // The extra 0.01 s covers the time that passes between Play and this check, so a fresh
        // start reads at most 0.20 s.
        EXPECT_LE(*device.PositionSeconds(), kDecodeStep + 0.01);
    }

    // Plays on until the position is clearly past what ExpectJustStarted allows.
    void PlayWellIntoIt() {
        Wait(350);
        ASSERT_TRUE(device.IsAudible());
        // value_or(0.0) turns a missing position into a failed check instead of a bad dereference;
        // the bound 0.19 + 0.1 = 0.29 lies clearly above the 0.20 a fresh start may show.
        ASSERT_GT(device.PositionSeconds().value_or(0.0), kDecodeStep + 0.1);
    }

    TempFolder folder;
    // Members are destroyed in reverse order, so the device goes before the folder deletes the
    // files it may still hold.
    SdlMusicDevice device;
};

// The same music in each format, made once: from our WAV with ffmpeg.
class SdlMusicDeviceFormatTest : public SdlMusicDeviceTest,
                                 public testing::WithParamInterface<std::string> {
  protected:
    // One ffmpeg call writes both the ogg and the mp3 for all rows; the paths are quoted so a
    // temporary path with blanks survives the shell.
    static void SetUpTestSuite() {
        media = std::make_unique<TempFolder>();
        std::string wav = media->Write("music.wav", SineWav(1.5)).string();
        haveFfmpeg = HaveFfmpeg();
        if (haveFfmpeg) {
            std::string stem = (media->Path() / "music").string();
            conversion = "ffmpeg -nostdin -loglevel error -y -i '" + wav + "' '" + stem +
                         ".ogg' '" + stem + ".mp3'";
            // The command is kept so that a failed conversion can be shown in the failure message.
            converted = std::system(conversion.c_str()) == 0;
        }
    }
    static void TearDownTestSuite() { media.reset(); }

    static inline std::unique_ptr<TempFolder> media;
    static inline bool haveFfmpeg = false;
    static inline bool converted = false;
    static inline std::string conversion;
};

TEST_P(SdlMusicDeviceFormatTest, PlaysPausesAndResumesWhereItWas) {
    if (GetParam() != "wav") {
        if (!haveFfmpeg) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
        // When ffmpeg exists but the conversion failed, the row fails rather than skips.
        ASSERT_TRUE(converted) << conversion;
    }
    std::string music = (media->Path() / ("music." + GetParam())).string();

    ASSERT_TRUE(device.Open(music));
    EXPECT_FALSE(device.IsAudible());
    device.Play();
    ExpectJustStarted();
    Wait(300);
    EXPECT_TRUE(device.IsAudible());
    std::optional<double> playing = device.PositionSeconds();
    ASSERT_TRUE(playing.has_value());
    EXPECT_GT(*playing, 0.1);
    // After 0.3 s the upper bound is 0.3 + 2 × 0.19 + 0.2 = 0.88 s: two decode steps of lead plus
    // 0.2 s of scheduling slack.
    EXPECT_LT(*playing, 0.3 + 2 * kDecodeStep + 0.2);

    device.Pause();
    EXPECT_FALSE(device.IsAudible());
    std::optional<double> paused = device.PositionSeconds();
    ASSERT_TRUE(paused.has_value());
    Wait(200);
    EXPECT_FALSE(device.IsAudible());
    // While paused the position must not move by more than 1 ms across 200 ms.
    EXPECT_NEAR(*device.PositionSeconds(), *paused, 0.001);

    device.Resume();
    EXPECT_TRUE(device.IsAudible());
    Wait(250);
    EXPECT_GT(*device.PositionSeconds(), *paused + 0.04);
    // Same allowance as above: 0.25 s of play plus 0.38 s of decode lead plus 0.2 s of slack.
    EXPECT_LT(*device.PositionSeconds(), *paused + 0.25 + 2 * kDecodeStep + 0.2);
}

// The name generator uses the format itself, so the rows are called wav, ogg and mp3.
INSTANTIATE_TEST_SUITE_P(Formats, SdlMusicDeviceFormatTest, testing::Values("wav", "ogg", "mp3"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST_F(SdlMusicDeviceTest, NewMusicReplacesTheOldFromItsStart) {
    std::string first = Wav("first.wav", 1.5);
    std::string second = Wav("second.wav", 1.5);
    ASSERT_TRUE(device.Open(first));
    device.Play();
    PlayWellIntoIt();

    device.Stop();
    device.Close();
    ASSERT_TRUE(device.Open(second));
    device.Play();
    // A position near zero proves the second file started from its beginning and did not take over
    // the first file's position.
    ExpectJustStarted();

    // Opening over music that is still playing frees it first.
    PlayWellIntoIt();
    ASSERT_TRUE(device.Open(first));
    // Open alone leaves the new music silent until Play.
    EXPECT_FALSE(device.IsAudible());
    device.Play();
    ExpectJustStarted();
}

TEST_F(SdlMusicDeviceTest, PlayingTheSameMusicAgainRestartsIt) {
    std::string music = Wav("music.wav", 1.5);
    ASSERT_TRUE(device.Open(music));
    device.Play();
    PlayWellIntoIt();
    device.Stop();
    device.Close();
    ASSERT_TRUE(device.Open(music));
    device.Play();
    ExpectJustStarted();

    PlayWellIntoIt();
    // Play on music that is already playing must send it back to the start.
    device.Play();
    ExpectJustStarted();
}

TEST_F(SdlMusicDeviceTest, StopSilencesAndResumeDoesNotRevive) {
    ASSERT_TRUE(device.Open(Wav("music.wav", 1.5)));
    device.Play();
    Wait(100);
    device.Stop();
    EXPECT_FALSE(device.IsAudible());
    // Resume after Stop must not bring the music back, and Play after Close has nothing to play.
    device.Resume();
    EXPECT_FALSE(device.IsAudible());
    device.Close();
    EXPECT_FALSE(device.IsAudible());
    EXPECT_FALSE(device.PositionSeconds().has_value());
    device.Play();
    EXPECT_FALSE(device.IsAudible());
}

TEST_F(SdlMusicDeviceTest, MusicThatEndsIsNotRestarted) {
    ASSERT_TRUE(device.Open(Wav("short.wav", 0.2)));
    device.Play();
    EXPECT_TRUE(device.IsAudible());
    // 500 ms covers the 0.2 s clip plus the decode lead; the second wait checks the clip does not
    // loop.
    Wait(500);
    EXPECT_FALSE(device.IsAudible());
    Wait(200);
    EXPECT_FALSE(device.IsAudible());
}

TEST_F(SdlMusicDeviceTest, UnplayableFilesLeaveTheDeviceSilentAndHarmless) {
    struct Case {
        std::string what;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing file", (folder.Path() / "missing.ogg").string()},
        {"empty name", ""},
        {"folder", folder.Path().string()},
        {"folder named like music", fs::path(folder.Write("album.ogg/x", "")).parent_path()},
        {"empty .ogg", folder.Write("empty.ogg", "").string()},
        {"random bytes .ogg", folder.Write("noise.ogg", RandomBytes(20000, 1)).string()},
        {"random bytes .wav", folder.Write("noise.wav", RandomBytes(20000, 2)).string()},
        {"random bytes after a RIFF header",
         folder.Write("broken.wav", std::string("RIFF\x10\0\0\0WAVE", 12) + RandomBytes(20000, 3))
             .string()},
        {"text named .mp3", folder.Write("notes.mp3", "not music at all\n").string()},
    };
    std::string good = Wav("good.wav", 1.5);
    // Each case starts with good music playing, so a failed Open must also silence and drop the
    // music that was already there.
    for (const Case& c : cases) {
        ASSERT_TRUE(device.Open(good));
        device.Play();
        EXPECT_FALSE(device.Open(c.path)) << c.what;
        EXPECT_FALSE(device.IsAudible()) << c.what;
        // After the failed Open, no operation may bring sound or a position back, including Play
        // both before and after Close.
        const std::vector<std::function<void()>> operations = {
            [&] { device.Play(); }, [&] { device.Pause(); }, [&] { device.Resume(); },
            [&] { device.Stop(); }, [&] { device.Close(); }, [&] { device.Play(); },
        };
        for (const auto& operation : operations) {
            operation();
            EXPECT_FALSE(device.IsAudible()) << c.what;
            EXPECT_FALSE(device.PositionSeconds().has_value()) << c.what;
        }
    }
}

// The checks below need a process whose audio has never been opened, so they
// run in a fresh child process.
void RunInFreshProcess(const std::function<std::string()>& check, const std::string& expected) {
    // The threadsafe style runs the child as a new run of the test binary, so its audio has never
    // been opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's stderr is matched against expected; fflush is needed because _exit skips the
    // stdio flush as well as destructors.
    EXPECT_EXIT(
        {
            std::string report = check();
            std::fprintf(stderr, "%s\n", report.c_str());
            std::fflush(stderr);
            _exit(0);
        },
        testing::ExitedWithCode(0), expected);
}

std::string Flag(const char* name, bool value) {
    // Each flag ends with a blank, so the joined flags read as one blank-separated line like the
    // expected text.
    return std::string(name) + "=" + (value ? "yes" : "no") + " ";
}

// The first open of the audio device fails (an unknown driver), the next
// music's open finds the device working.
TEST(SdlMusicDeviceDeathTest, WithoutAudioAllIsSilentAndTheNextMusicTriesAgain) {
    RunInFreshProcess(
        [] {
            TempFolder folder;
            std::string music = folder.Write("music.wav", SineWav(0.5)).string();
            SdlMusicDevice device;
            // The unknown driver is set only after the device is built and just before Open, so
            // the failure falls on Open itself.
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            bool opened = device.Open(music);
            device.Play();
            device.Pause();
            device.Resume();
            bool audible = device.IsAudible();
            bool position = device.PositionSeconds().has_value();
            device.Stop();
            device.Close();
            // With a working driver the next Open must succeed, so a failed audio start is not
            // remembered.
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            bool reopened = device.Open(music);
            device.Play();
            bool audibleAfter = device.IsAudible();
            return Flag("opened", opened) + Flag("audible", audible) + Flag("position", position) +
                   Flag("reopened", reopened) + Flag("audible-after", audibleAfter);
        },
        "opened=no audible=no position=no reopened=yes audible-after=yes");
}

TEST(SdlMusicDeviceDeathTest, OpeningAudioKeepsTheSignalHandlers) {
    RunInFreshProcess(
        [] {
            TempFolder folder;
            std::string music = folder.Write("music.wav", SineWav(0.5)).string();
            struct sigaction interruptBefore = {};
            struct sigaction terminateBefore = {};
            // Passing null as the new action only reads the current handler.
            sigaction(SIGINT, nullptr, &interruptBefore);
            sigaction(SIGTERM, nullptr, &terminateBefore);
            SdlMusicDevice device;
            bool opened = device.Open(music);
            struct sigaction interruptAfter = {};
            struct sigaction terminateAfter = {};
            sigaction(SIGINT, nullptr, &interruptAfter);
            sigaction(SIGTERM, nullptr, &terminateAfter);
            // Only sa_handler is compared, before and after the first Open.
            return Flag("opened", opened) +
                   Flag("sigint", interruptAfter.sa_handler == interruptBefore.sa_handler) +
                   Flag("sigterm", terminateAfter.sa_handler == terminateBefore.sa_handler);
        },
        "opened=yes sigint=yes sigterm=yes");
}

}  // namespace
