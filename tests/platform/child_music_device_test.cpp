// The player's music device with the real music program under SDL's dummy
// driver: music plays in a process of its own, and music files that crash or
// hang a decoder, damaged files of each format and files of 2 GB cost only
// the music. No call of the device waits for the program.

#include "platform/child_music_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process/child_process.h"
#include "support/music_fixtures.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace music_fixtures;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kAnswerWait{5000};
// What "at once" means for a call of the player: far above any real call,
// far below a decoder's hang.
constexpr milliseconds kAtOnce{1000};

// The lines the device reports, from whichever thread.
class Reports {
  public:
    MusicSupervisor::Report Sink() {
        return [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Waits until there are `count` lines, at most kAnswerWait.
    bool WaitFor(std::size_t count) const {
        for (auto end = std::chrono::steady_clock::now() + kAnswerWait;
             std::chrono::steady_clock::now() < end;) {
            if (Lines().size() >= count) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs call and fails when it took longer than kAtOnce.
void AtOnce(const char* what, const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kAtOnce) << what << " waited for the music program";
}

class ChildMusicDeviceTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        media = std::make_unique<TempFolder>();
        tunesMade = MakeTunes(media->Path());
    }
    static void TearDownTestSuite() { media.reset(); }

    void SetUp() override { ASSERT_TRUE(tunesMade) << "ffmpeg could not make the tunes"; }

    static std::string Tune(const std::string& format) {
        return (media->Path() / ("tune." + format)).string();
    }

    void PlayTune() {
        AtOnce("Open", [&] { EXPECT_TRUE(device.Open(Tune("wav"))); });
        AtOnce("Play", [&] { device.Play(); });
        EXPECT_EQ(device.Audible(kAnswerWait), true);
    }

    static inline std::unique_ptr<TempFolder> media;
    static inline bool tunesMade = false;
    TempFolder folder;
    Reports reports;
    ChildMusicDevice device{MUSIC_PROGRAM, reports.Sink()};
};

class TuneTest : public ChildMusicDeviceTest, public testing::WithParamInterface<std::string> {};

// Each tune plays, pauses and resumes, in a process other than the caller's.
TEST_P(TuneTest, PlaysPausesAndResumesInTheMusicProgram) {
    EXPECT_TRUE(device.Open(Tune(GetParam())));
    device.Play();
    EXPECT_EQ(device.Audible(kAnswerWait), true);
    EXPECT_NE(device.ProgramId(), 0);
    EXPECT_NE(device.ProgramId(), getpid());
    device.Pause();
    EXPECT_EQ(device.Audible(kAnswerWait), false);
    device.Resume();
    EXPECT_EQ(device.Audible(kAnswerWait), true);
    device.Stop();
    device.Close();
    EXPECT_EQ(device.Audible(kAnswerWait), false);
    EXPECT_TRUE(reports.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, TuneTest, testing::ValuesIn(Formats()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// --- hostile files -----------------------------------------------------------

enum class Damage { NoChannels, EndlessLoops, Truncated, Flipped, Sparse };

struct HostileCase {
    std::string name;
    std::string format;
    Damage damage;
    std::size_t amount;  // bytes kept, or the random seed
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<HostileCase> HostileCases() {
    std::vector<HostileCase> cases = {
        {"wav of no channels", "wav", Damage::NoChannels, 0},
        {"wav of endless loops", "wav", Damage::EndlessLoops, 0},
    };
    for (const std::string& format : Formats()) {
        for (const std::size_t kept : {std::size_t{4}, std::size_t{40}, std::size_t{200}}) {
            cases.push_back({format + " cut to " + std::to_string(kept) + " bytes", format,
                             Damage::Truncated, kept});
        }
        for (const std::size_t seed : {1, 2, 3, 4}) {
            cases.push_back(
                {format + " flipped " + std::to_string(seed), format, Damage::Flipped, seed});
        }
        cases.push_back({format + " of 2 GB", format, Damage::Sparse, 0});
    }
    return cases;
}

class HostileMusicTest : public ChildMusicDeviceTest,
                         public testing::WithParamInterface<HostileCase> {
  protected:
    std::string Write(const HostileCase& c) {
        const fs::path path = folder.Path() / ("hostile." + c.format);
        const std::string tune = ReadFile(Tune(c.format));
        switch (c.damage) {
            case Damage::NoChannels:
                WriteFile(path, WavOfNoChannels());
                break;
            case Damage::EndlessLoops:
                WriteFile(path, WavOfEndlessLoops());
                break;
            case Damage::Truncated:
                WriteFile(path, Truncated(tune, c.amount));
                break;
            case Damage::Flipped:
                WriteFile(path, BitFlipped(tune, static_cast<unsigned>(c.amount), 256, 6));
                break;
            case Damage::Sparse:
                WriteSparse(path, tune.substr(0, 4096));
                break;
        }
        return path.string();
    }
};

// Whatever the file does to the decoders, every call returns at once, at most
// one line says the music stopped, and the next music plays.
TEST_P(HostileMusicTest, CostsOnlyTheMusic) {
    const std::string hostile = Write(GetParam());
    PlayTune();
    AtOnce("Stop", [&] { device.Stop(); });
    AtOnce("Close", [&] { device.Close(); });
    AtOnce("Open", [&] { device.Open(hostile); });
    AtOnce("Play", [&] { device.Play(); });
    AtOnce("Pause", [&] { device.Pause(); });
    AtOnce("Resume", [&] { device.Resume(); });
    AtOnce("Stop", [&] { device.Stop(); });
    AtOnce("Close", [&] { device.Close(); });
    PlayTune();
    const std::vector<std::string> lines = reports.Lines();
    EXPECT_LE(lines.size(), 1u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("the music stopped: ", 0), 0u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileMusicTest, testing::ValuesIn(HostileCases()), RowNamed());

// The two headers that crash SDL2_mixer 2.6.2 do crash the music program:
// the player hears of it in one line each.
TEST_F(ChildMusicDeviceTest, ACrashOfTheProgramIsOneLine) {
    const std::string none = folder.Write("none.wav", WavOfNoChannels()).string();
    const std::string loops = folder.Write("loops.wav", WavOfEndlessLoops()).string();
    PlayTune();
    std::size_t lines = 0;
    for (const std::string& wav : {none, loops}) {
        const pid_t before = device.ProgramId();
        device.Open(wav);
        device.Play();
        ASSERT_TRUE(reports.WaitFor(++lines)) << wav;
        const std::string line = reports.Lines().back();
        // Killed by the signal, or under a sanitizer ended by its report.
        EXPECT_EQ(line.rfind("the music stopped: it ", 0), 0u) << line;
        PlayTune();
        EXPECT_NE(device.ProgramId(), before) << "the next music starts a fresh program";
    }
    EXPECT_EQ(reports.Lines().size(), 2u);
}

TEST_F(ChildMusicDeviceTest, AKilledProgramCostsOnlyItsMusic) {
    PlayTune();
    const pid_t first = device.ProgramId();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(reports.WaitFor(1));
    EXPECT_EQ(reports.Lines().at(0), "the music stopped: it was killed by signal 9 (Killed)");
    AtOnce("Pause", [&] { device.Pause(); });
    AtOnce("Resume", [&] { device.Resume(); });
    PlayTune();
    EXPECT_NE(device.ProgramId(), first);
}

// A stopped process stands for a decoder that never returns.
TEST_F(ChildMusicDeviceTest, AProgramThatStopsAnsweringIsReplacedByTheNextMusic) {
    // Short, yet long enough for a loaded machine's sanitizer build to open and
    // play the first music in time.
    constexpr milliseconds kQuickLimit{1000};
    ChildMusicDevice quick(MUSIC_PROGRAM, reports.Sink(), kQuickLimit);
    EXPECT_TRUE(quick.Open(Tune("wav")));
    quick.Play();
    ASSERT_EQ(quick.Audible(kAnswerWait), true)
        << (reports.Lines().empty() ? std::string() : reports.Lines().back());
    const pid_t hung = quick.ProgramId();
    ASSERT_EQ(kill(hung, SIGSTOP), 0);
    for (int i = 0; i < 2000; ++i) {
        AtOnce("Pause", [&] { quick.Pause(); });
        AtOnce("Resume", [&] { quick.Resume(); });
    }
    std::this_thread::sleep_for(kQuickLimit + milliseconds(100));
    AtOnce("Stop", [&] { quick.Stop(); });
    AtOnce("Close", [&] { quick.Close(); });
    AtOnce("Open", [&] { EXPECT_TRUE(quick.Open(Tune("ogg"))); });
    quick.Play();
    EXPECT_EQ(quick.Audible(kAnswerWait), true);
    EXPECT_NE(quick.ProgramId(), hung);
    ASSERT_FALSE(reports.Lines().empty());
    EXPECT_EQ(reports.Lines().back().rfind("the music stopped: the music program", 0), 0u)
        << reports.Lines().back();
}

TEST_F(ChildMusicDeviceTest, AMissingProgramLeavesTheMusicSilentAndSaysSoOnce) {
    ChildMusicDevice missing((folder.Path() / "none").string(), reports.Sink());
    missing.Open(Tune("wav"));
    missing.Play();
    EXPECT_EQ(missing.Audible(kAnswerWait), std::nullopt);
    missing.Open(Tune("wav"));
    missing.Pause();
    missing.Resume();
    missing.Stop();
    missing.Close();
    EXPECT_EQ(missing.Audible(kAnswerWait), std::nullopt);
    ASSERT_EQ(reports.Lines().size(), 1u);
    EXPECT_EQ(reports.Lines()[0].rfind("no music: cannot start ", 0), 0u) << reports.Lines()[0];
}

// The program works in the root folder; the device names the file it was
// given relative to the caller's working directory.
TEST_F(ChildMusicDeviceTest, APathIsTheCallersWorkingDirectorys) {
    folder.Write("music/tune.wav", ReadFile(Tune("wav")));
    folder.WorkIn();
    EXPECT_TRUE(device.Open("music/tune.wav"));
    device.Play();
    EXPECT_EQ(device.Audible(kAnswerWait), true);
}

bool ProcessIsGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A player that dies, however it dies, takes its music with it: here it ends
// without a word to its music device.
TEST_F(ChildMusicDeviceTest, TheMusicEndsWithThePlayer) {
    const std::string tune = Tune("wav");
    ChildProcess player = ChildProcess::Start([&tune](int reportFd) {
        auto* music = new ChildMusicDevice(MUSIC_PROGRAM, [](const std::string&) {});
        music->Open(tune);
        music->Play();
        music->Audible(kAnswerWait);
        WriteAll(reportFd, std::to_string(music->ProgramId()));
        _exit(0);
    });
    const ChildOutcome outcome = player.Finish();
    const pid_t program = static_cast<pid_t>(std::stol(outcome.report));
    ASSERT_GT(program, 0);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = ProcessIsGone(program);
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the music program outlived the player";
}

}  // namespace
