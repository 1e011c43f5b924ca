/*
 * Runs CheckStory on story folders written into TempFolders and compares either the text report or
 * fields of the returned StoryCheck with exact expectations. Parameterized suites take BrokenStory
 * cases, each a story text with its expected report, from three lists. The large variant pads each
 * story with comment lines before checking. Single tests cover tens of thousands of dialogs,
 * UTF-16 input, pictures used twice, media counts, decoding, per-dialog error flags, per-dialog
 * finding ranges, repeated keys, and a folder with nothing to read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/broken_stories.h"
#include "check/report.h"
#include "check/story_check.h"
#include "story/text_encoding.h"
#include "support/temp_folder.h"

namespace {

// Renders the findings as the report with the fixed name "game.ini", so a test compares one
// string. Options default to value-initialised CheckOptions.
std::string CheckedLines(const TempFolder& folder, const CheckOptions& options = {}) {
    const StoryCheck check = CheckStory(folder.Path().string(), options);
    std::ostringstream text;
    WriteTextReport(check.findings, "game.ini", text);
    return text.str();
}

class BrokenStoryTest : public testing::TestWithParam<BrokenStory> {};

TEST_P(BrokenStoryTest, FindsTheFaultOnItsLine) {
    const BrokenStory& c = GetParam();
    TempFolder folder;
    // Writes the case's story and any files it needs into the folder.
    WriteBrokenStory(c, folder);
    EXPECT_EQ(CheckedLines(folder), c.expected);
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, BrokenStoryTest, testing::ValuesIn(OneFaultEach()),
                         [](const testing::TestParamInfo<BrokenStory>& info) {
                             return std::string(info.param.name);
                         });

// Lines the reader ignores, headers it does not take for dialogs, values it
// shows otherwise than written, numbers the reader does not type, files no
// dialog names, and the messages that say how to write what was meant.
INSTANTIATE_TEST_SUITE_P(WhatTheAuthorMeant, BrokenStoryTest,
                         testing::ValuesIn(WhatTheAuthorMeant()),
                         [](const testing::TestParamInfo<BrokenStory>& info) {
                             return std::string(info.param.name);
                         });

// A story this large has its lines watched on a second thread while its
// dialogs are read: each fault is found the same, on the same line.
class LargeBrokenStoryTest : public testing::TestWithParam<BrokenStory> {};

TEST_P(LargeBrokenStoryTest, FindsTheFaultOnItsLine) {
    const BrokenStory& c = GetParam();
    BrokenStory large = c;
    // The newline ends the story's last line. The padding comes after it, so every fault keeps its
    // line number and the expected report is unchanged.
    large.story += "\n";
    const std::string comment = "; " + std::string(62, '-') + "\n";
    // Each comment line is 2 + 62 + 1 = 65 bytes, added until the story reaches 3 << 19 =
    // 1,572,864 bytes.
    while (large.story.size() < (std::size_t{3} << 19)) {
        large.story += comment;
    }
    TempFolder folder;
    WriteBrokenStory(large, folder);
    EXPECT_EQ(CheckedLines(folder), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, LargeBrokenStoryTest, testing::ValuesIn(BrokenStories()),
                         [](const testing::TestParamInfo<BrokenStory>& info) {
                             return std::string(info.param.name);
                         });

// Tens of thousands of dialogs are read while their lines are watched; the
// faults of their values and of their lines are found on the right lines.
TEST(StoryCheckTest, ChecksEachDialogOfALargeStory) {
    constexpr int kDialogs = 40000;
    std::string story;
    std::string expected;
    std::size_t line = 0;
    // Appends a line and returns its 1-based number; the first call, for "[dialog0]", returns 1.
    // Expected lines are therefore taken from where each faulty line really lands.
    const auto add = [&](const std::string& text) {
        story += text + "\n";
        return ++line;
    };
    for (int d = 0; d < kDialogs; ++d) {
        add("[dialog" + std::to_string(d) + "]");
        add("message=" + std::string(40, 'm'));
        // The last dialog gets no answer, so the chain 0 to 39999 ends there with every dialog
        // reachable.
        if (d + 1 == kDialogs) {
            break;
        }
        add("firstAnswer=1. on");
        add("firstDirection=" + std::to_string(d + 1));
        // An answer without its direction is a note, placed once early and once late in the file.
        if (d == 5 || d == 31000) {
            expected += "game.ini:" + std::to_string(add("secondAnswer=2. stay")) +
                        ": note: secondAnswer leads nowhere: there is no secondDirection; "
                        "choosing it does nothing [answer-leads-nowhere]\n";
        }
        if (d == 20000) {
            // A third answer is needed for thirdDirection to be judged as the direction of an
            // answer.
            add("thirdAnswer=3. x");
            expected += "game.ini:" + std::to_string(add("thirdDirection=abc")) +
                        ": error: thirdDirection \"abc\" is not a number, so it reads as 0 and "
                        "the answer leads nowhere [direction-not-number]\n";
        }
        // A flag that does not begin with 1 draws a warning, placed near the end of the chain.
        if (d == 39998) {
            expected += "game.ini:" + std::to_string(add("prevMusicStop=yes")) +
                        ": warning: prevMusicStop \"yes\" reads as 0: only a value beginning "
                        "with 1 stops the music [flag-value]\n";
        }
    }
    TempFolder folder;
    folder.Write("game.ini", story);
    EXPECT_EQ(CheckedLines(folder), expected);
}

TEST(StoryCheckTest, Utf16FileCountsItsOwnLines) {
    TempFolder folder;
    folder.Write("game.ini", EncodeText("[dialog0]\r\nmessage=\xC3\xA9t\xC3\xA9\r\n\r\n"
                                        "firstDirection=x\r\n",
                                        TextEncoding::Utf16LittleEndian));
    EXPECT_EQ(CheckedLines(folder),
              "game.ini:4: error: firstDirection \"x\" is not a number, so it reads as 0 and the "
              "answer leads nowhere [direction-not-number]\n");
}

TEST(StoryCheckTest, EachPictureFileIsReadOnceButReportedAtEachUse) {
    TempFolder folder;
    folder.Write("game.ini",
                 "[dialog0]\nimage=p.jpg\nfirstAnswer=1\nfirstDirection=1\n"
                 "[dialog1]\nimage=p.jpg\n");
    // PNG bytes under a .jpg name: the expected error appears at both image lines, 2 and 6.
    folder.Write("pictures/p.jpg", PictureBytes("png"));
    EXPECT_EQ(CheckedLines(folder),
              "game.ini:2: error: pictures/p.jpg cannot be shown: Wrong image format; the file "
              "holds a PNG picture; the player decides by the extension .jpg "
              "[picture-unreadable]\n"
              "game.ini:6: error: pictures/p.jpg cannot be shown: Wrong image format; the file "
              "holds a PNG picture; the player decides by the extension .jpg "
              "[picture-unreadable]\n");
}

TEST(StoryCheckTest, CountsTheMediaNamedMissingAndUnused) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nimage=p.png\nmusic=gone.ogg\n");
    folder.Write("pictures/p.png", PictureBytes("png"));
    folder.Write("pictures/old.png", PictureBytes("png"));
    folder.Write("music/theme.ogg", "");
    folder.Write("music/.gitkeep", "");
    // Named: p.png and gone.ogg. Missing: gone.ogg. The .gitkeep file is expected to count as
    // neither named nor unused.
    const MediaCounts counts = CheckStory(folder.Path().string(), {}).media;
    EXPECT_EQ(counts.named, 2U);
    EXPECT_EQ(counts.missing, 1U);
    EXPECT_EQ(counts.unused, 2U) << "pictures/old.png and music/theme.ogg";
}

TEST(StoryCheckTest, OnlyDecodingFindsABrokenBody) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=a\nimage=p.png\n");
    std::string png = PictureBytes("png");
    png.resize(40);  // the header and part of the first chunk
    folder.Write("pictures/p.png", png);
    // The truncated PNG passes the check without decoding.
    EXPECT_EQ(CheckedLines(folder), "");
    const std::string decoded = CheckedLines(folder, CheckOptions{true});
    EXPECT_NE(decoded.find("game.ini:3: error: pictures/p.png cannot be shown: "),
              std::string::npos)
        << decoded;
}

TEST(StoryCheckTest, MarksTheDialogsThatHoldErrors) {
    TempFolder folder;
    folder.Write("game.ini",
                 "[dialog0]\nfirstAnswer=1\nfirstDirection=1\n"
                 "[dialog1]\nfirstAnswer=1\nfirstDirection=9\n");
    const StoryCheck check = CheckStory(folder.Path().string(), {});
    // One flag per dialog, indexed by dialog number. Dialog 1's firstDirection of 9 points past
    // the two dialogs, so only dialog 1 is flagged.
    EXPECT_EQ(check.hasError, (std::vector<bool>{false, true}));
}

// Dialogs out of order and a number far past the others: each finding is
// reported in line order and belongs to the section it stands in.
TEST(StoryCheckTest, FindingsBelongToTheSectionTheyStandIn) {
    TempFolder folder;
    // Lines: 1 [dialog1], 2 firstAnswer=a, 3 author, 4 [dialog2000000000], 5 message, 6 [dialog0],
    // 7 firstAnswer=b, 8 firstDirection, 9 secondAnswer, 10 the second [dialog1], 11 message.
    folder.Write("game.ini",
                 "[dialog1]\nfirstAnswer=a\nauthor=x\n"
                 "[dialog2000000000]\nmessage=far\n"
                 "[dialog0]\nfirstAnswer=b\nfirstDirection=1\nsecondAnswer=c\n"
                 "[dialog1]\nmessage=again\n");
    const StoryCheck check = CheckStory(folder.Path().string(), {});
    std::ostringstream text;
    WriteTextReport(check.findings, "game.ini", text);
    EXPECT_EQ(text.str(),
              "game.ini:2: note: firstAnswer leads nowhere: there is no firstDirection; this "
              "dialog is an ending, which a reader leaves only by typing restart "
              "[answer-leads-nowhere]\n"
              "game.ini:3: warning: author is not a dialog key and is never read [unknown-key]\n"
              "game.ini:4: warning: [dialog2000000000] is never read: dialog 2 is missing, and "
              "the story ends there [unread-after-gap]\n"
              "game.ini:9: note: secondAnswer leads nowhere: there is no secondDirection; "
              "choosing it does nothing [answer-leads-nowhere]\n"
              "game.ini:10: warning: [dialog1] is written again and never read; the first one "
              "is at line 1 [duplicate-section]\n");
    ASSERT_EQ(check.dialogFindings.size(), 2U);
    const auto linesOf = [&](std::size_t dialog) {
        std::vector<std::size_t> lines;
        const FindingRange range = check.dialogFindings[dialog];
        for (std::size_t at = range.begin; at < range.end; ++at) {
            lines.push_back(check.findings[at].line);
        }
        return lines;
    };
    EXPECT_EQ(linesOf(0), (std::vector<std::size_t>{9, 10}));
    EXPECT_EQ(linesOf(1), (std::vector<std::size_t>{2, 3}));
}

// A value written as the digit 0 or 1 needs no second look; only the first of
// a key counts, and a quoted 0 is a 0 too.
TEST(StoryCheckTest, OnlyTheFirstValueOfAKeyIsJudged) {
    TempFolder folder;
    folder.Write("game.ini",
                 "[dialog0]\nfirstAnswer=go\nfirstDirection=0\nfirstDirection=x\n"
                 "prevMusicStop=1\nprevMusicStop=yes\nsecondAnswer=b\nsecondDirection='0'\n"
                 "thirdDirection=\"0\"x\n"
                 "[dialog0]\nprevMusicStop=true\n");
    EXPECT_EQ(CheckedLines(folder),
              "game.ini:2: note: firstAnswer leads nowhere: firstDirection is 0; this dialog is "
              "an ending, which a reader leaves only by typing restart [answer-leads-nowhere]\n"
              "game.ini:4: warning: firstDirection is written again in [dialog0] and never "
              "read; the first one, at line 3, counts [duplicate-key]\n"
              "game.ini:6: warning: prevMusicStop is written again in [dialog0] and never read; "
              "the first one, at line 5, counts [duplicate-key]\n"
              "game.ini:7: note: secondAnswer leads nowhere: secondDirection is 0; this dialog "
              "is an ending, which a reader leaves only by typing restart "
              "[answer-leads-nowhere]\n"
              "game.ini:9: error: thirdDirection \"\"0\"x\" is not a number, so it reads as 0 "
              "and the answer leads nowhere [direction-not-number]\n"
              "game.ini:10: warning: [dialog0] is written again and never read; the first one "
              "is at line 1 [duplicate-section]\n");
}

TEST(StoryCheckTest, AStoryThatCannotBeReadRaises) {
    TempFolder folder;
    // An empty folder with no game.ini makes the check throw std::runtime_error.
    EXPECT_THROW(CheckStory(folder.Path().string(), {}), std::runtime_error);
}

}  // namespace
