// Music files written to kill the player, on the real window with the real
// music program: the two WAV headers that crash SDL2_mixer, and a file of
// 2 GB of each kind. The window answers the next command at once, shows no
// error box, and the next dialog's music plays.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/child_music_device.h"
#include "support/music_fixtures.h"
#include "support/table_rows.h"
#include "support/window_rig.h"

namespace {

using namespace music_fixtures;

struct HostileMusicCase {
    std::string name;
    std::string format;
    bool sparse;  // else the WAV of no channels or, for "loops", of endless loops
};

void PrintTo(const HostileMusicCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<HostileMusicCase> Cases() {
    std::vector<HostileMusicCase> cases = {{"wav of no channels", "wav", false},
                                           {"wav of endless loops", "loops", false}};
    for (const std::string& format : Formats()) {
        cases.push_back({format + " of 2 GB", format, true});
    }
    return cases;
}

// The real music device, with the lines it reports; it outlives the window.
struct RealMusic {
    std::mutex reportMutex;
    std::vector<std::string> reports;
    ChildMusicDevice music{MUSIC_PROGRAM, [this](const std::string& line) {
                               const std::lock_guard<std::mutex> lock(reportMutex);
                               reports.push_back(line);
                           }};
};

class HostileMusicWindowTest : public testing::TestWithParam<HostileMusicCase>,
                               public RealMusic,
                               public WindowRig {
  protected:
    static void SetUpTestSuite() {
        media = std::make_unique<TempFolder>();
        tunesMade = MakeTunes(media->Path());
    }
    static void TearDownTestSuite() { media.reset(); }

    static inline std::unique_ptr<TempFolder> media;
    static inline bool tunesMade = false;
};

TEST_P(HostileMusicWindowTest, ThePlayerGoesOnAndTheNextMusicPlays) {
    ASSERT_TRUE(tunesMade) << "ffmpeg could not make the tunes";
    const HostileMusicCase& c = GetParam();
    const std::string extension = c.format == "loops" ? "wav" : c.format;
    const std::string hostile = "hostile." + extension;
    if (c.sparse) {
        WriteSparse(folder.Path() / "music" / hostile,
                    ReadFile(media->Path() / ("tune." + extension)).substr(0, 4096));
    } else {
        folder.Write("music/" + hostile,
                     c.format == "loops" ? WavOfEndlessLoops() : WavOfNoChannels());
    }
    folder.Write("music/tune.wav", SineWav(2.0));
    folder.Write("game.ini", "[dialog0]\nmessage=first\nmusic=" + hostile +
                                 "\nfirstAnswer=on\nfirstDirection=1\n"
                                 "[dialog1]\nmessage=second\nmusic=tune.wav\n");
    folder.WorkIn();
    Open(music);
    ASSERT_TRUE(Shown().startsWith("first\n")) << Shown().toStdString();

    QElapsedTimer answered;
    answered.start();
    Command("1");
    EXPECT_LT(answered.elapsed(), 1000) << "the window waited for the music";
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(Shown().startsWith("second\n")) << Shown().toStdString();
    EXPECT_EQ(music.Audible(std::chrono::seconds(5)), true);
    ExpectNoErrorBox();
    const std::lock_guard<std::mutex> lock(reportMutex);
    EXPECT_LE(reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileMusicWindowTest, testing::ValuesIn(Cases()), RowNamed());

}  // namespace
