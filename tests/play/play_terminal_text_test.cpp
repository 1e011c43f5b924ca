/*
 * Checks that a terminal control character reaches the terminal only in its shown form, wherever a
 * playthrough prints it. For each control, SetUp puts its UTF-8 bytes into dialog text, an answer,
 * a picture name, a video name and the script and transcript file names. The tests then search out
 * and err: the raw bytes must be absent, and the shown form must appear in each expected place.
 */
#include <gtest/gtest.h>

#include "play/play_support.h"
#include "support/picture_fixtures.h"
#include "support/table_rows.h"
#include "support/terminal_controls.h"

namespace {

// A story, a script and an expected transcript that hold a terminal control
// in every place a playthrough prints: the text pane, a picture's and a
// video's name in the events, the expected transcript in the diff, and the
// files' names in the diff's header, in a warning and in an error.
class PlayTerminalTextTest : public testing::TestWithParam<TerminalControl> {
  protected:
    void SetUp() override {
        const std::string& c = GetParam().utf8;
        // Dialog 0 leads to 1, which shows the picture, and 1 leads to 2, whose only content is
        // the video.
        story.Write("game.ini", "[dialog0]\nmessage = a" + c + "b\nfirstAnswer = 1. go" + c +
                                    "on\nfirstDirection = 1\n"
                                    "[dialog1]\nmessage = there\nimage = p" +
                                    c +
                                    ".png\nfirstDirection = 2\n"
                                    "[dialog2]\nvideo = v" +
                                    c + ".mp4\n");
        story.Write("pictures/p" + c + ".png",
                    View(EncodedPicture(SolidPicture(4, 4, Qt::blue), "png")));
        // These bytes are not a film, so reaching dialog 2 gives an error event that prints the
        // video's name.
        story.Write("video/v" + c + ".mp4", "not a film");
        script = story.Write("s" + c + ".txt", "1\nexit\n1\n");
        // This second script reaches dialog 2 and its video, which the first script stops short
        // of.
        videoScript = story.Write("v.txt", "1\n1\n");
        expected = story.Write("e" + c + ".golden", "x" + c + "y\n");
    }

    // Nothing of the control reaches the terminal as it is.
    static void ExpectNoControl(const std::string& printed) {
        // GetParam is static in gtest, so this static helper can read the current case.
        EXPECT_EQ(printed.find(GetParam().utf8), std::string::npos) << Quoted(printed);
    }

    TempFolder story;
    std::filesystem::path script;
    std::filesystem::path videoScript;
    std::filesystem::path expected;
};

TEST_P(PlayTerminalTextTest, TranscriptAndEventsShowTheControl) {
    const std::string& shown = GetParam().shown;
    // Both scripts run in one call, so a single transcript holds the pane, the picture event and
    // the video error.
    PlaythroughOptions options = ScriptOptions(script);
    options.scripts.push_back(videoScript.string());
    const PlayResult played = Play(story.Path(), options);
    EXPECT_EQ(played.status, 0) << played.err;
    ExpectNoControl(played.out);
    ExpectNoControl(played.err);
    EXPECT_NE(played.out.find("\na" + shown + "b\n\n1. go" + shown + "on\n"), std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("[picture p" + shown + ".png]\n"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("[error Not a video file: v" + shown + ".mp4]\n"), std::string::npos)
        << played.out;
    EXPECT_NE(played.err.find("s" + shown + ".txt:2: warning: exit ends the script"),
              std::string::npos)
        << played.err;
}

TEST_P(PlayTerminalTextTest, DiffAndCoverageShowTheControl) {
    const std::string& shown = GetParam().shown;
    PlaythroughOptions options = ScriptOptions(script);
    options.expectFile = expected.string();
    options.coverage = true;
    const PlayResult played = Play(story.Path(), options);
    // The expected transcript never matches, so status 1 here means a difference was found, not a
    // failure to run.
    EXPECT_EQ(played.status, 1) << played.err;
    ExpectNoControl(played.out);
    ExpectNoControl(played.err);
    // rfind from position 0 returns 0 only when the output starts with the diff header.
    EXPECT_EQ(played.out.rfind("--- " + story.Path().string() + "/e" + shown + ".golden\n", 0), 0U)
        << played.out;
    EXPECT_NE(played.out.find("\n-x" + shown + "y\n"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("\n+a" + shown + "b\n"), std::string::npos) << played.out;
    // The script answers once and then exits, so dialogs 0 and 1 are visited out of the three
    // reachable.
    EXPECT_NE(played.err.find("coverage: 2 of 3 reachable dialogs visited"), std::string::npos)
        << played.err;

    // The coverage file lies in a folder that does not exist and whose name holds the control, so
    // the error line must show it in its shown form too.
    options.coverageFile = (story.Path() / ("no" + GetParam().utf8) / "c.txt").string();
    const PlayResult unwritten = Play(story.Path(), options);
    EXPECT_EQ(unwritten.status, 2);
    ExpectNoControl(unwritten.err);
    EXPECT_NE(unwritten.err.find("no" + shown + "/c.txt: No such file or directory"),
              std::string::npos)
        << unwritten.err;
}

INSTANTIATE_TEST_SUITE_P(Controls, PlayTerminalTextTest, testing::ValuesIn(TerminalControls()),
                         RowNamed{});

}  // namespace
