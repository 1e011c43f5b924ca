/*
 * Checks how a story is started at a chosen dialog. ShortestChainTo returns the dialogs on a
 * shortest path of answers from dialog 0 to a target. StartAtDialog uses that chain to set the
 * picture and music the reader would have reached, then presents the target. Table builds dialog
 * tables from answer lists. The fixture records screen and music calls through PresentationRig.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "presentation/start_dialog.h"
#include "support/presentation_rig.h"
#include "support/temp_folder.h"

namespace {

// A dialog written "a>b,c": dialog a whose answers lead to b and c.
DialogTable Table(std::size_t count, const std::vector<std::vector<std::int32_t>>& answers) {
    // Rows beyond the answers given leave those dialogs' directions as constructed.
    DialogTable dialogs(count);
    for (std::size_t j = 0; j < count; ++j) {
        dialogs[j].id = static_cast<std::int32_t>(j);
        dialogs[j].message = "message " + std::to_string(j);
        const std::vector<std::int32_t> none;
        const std::vector<std::int32_t>& to = j < answers.size() ? answers[j] : none;
        std::int32_t* directions[] = {&dialogs[j].firstDirection, &dialogs[j].secondDirection,
                                      &dialogs[j].thirdDirection, &dialogs[j].fourthDirection};
        for (std::size_t k = 0; k < to.size(); ++k) {
            *directions[k] = to[k];
        }
    }
    return dialogs;
}

// chain lists the dialogs before target, starting at 0 and leaving out the target; it is empty
// both when the target is 0 and when it cannot be reached.
struct ChainCase {
    const char* name;
    std::size_t count;
    std::vector<std::vector<std::int32_t>> answers;
    std::int32_t target;
    std::vector<std::int32_t> chain;
};

void PrintTo(const ChainCase& row, std::ostream* out) {
    *out << row.name;
}

class ShortestChainTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ShortestChainTest, FindsTheShortestChainFromDialogZero) {
    const ChainCase& row = GetParam();
    EXPECT_EQ(ShortestChainTo(Table(row.count, row.answers), row.target), row.chain);
}

// In EarlierAnswerWinsATie, dialogs 1 and 2 both reach 3 in one step, and the chain {0, 1} follows
// the answer listed first.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortestChainTest,
    testing::Values(ChainCase{"DialogZeroHasNone", 2, {{1}}, 0, {}},
                    ChainCase{"Straight", 4, {{1}, {2}, {3}}, 3, {0, 1, 2}},
                    ChainCase{"ShortcutWins", 4, {{1, 3}, {2}, {3}}, 3, {0}},
                    ChainCase{"EarlierAnswerWinsATie", 4, {{1, 2}, {3}, {3}}, 3, {0, 1}},
                    ChainCase{"LoopsAreLeftBehind", 3, {{1}, {0, 1, 2}}, 2, {0, 1}},
                    ChainCase{"Unreachable", 3, {{1}, {0}}, 2, {}},
                    ChainCase{"DirectionsOutsideTheTableLeadNowhere", 3, {{-1, 7, 2}}, 2, {0}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

class StartAtDialogTest : public testing::Test, public PresentationRig {
  protected:
    StartAtDialogTest() {
        folder.WorkIn();
        for (const char* file : {"video/intro.mp4", "music/a.ogg", "music/b.ogg",
                                 "pictures/room.png", "pictures/hall.png", "pictures/end.png"}) {
            folder.Write(file, "x");
        }
        // Each dialog j answers to j + 1 up to dialog 4, so the chain to dialog 3 is 0, 1, 2.
        game.dialogs = Table(5, {{1}, {2}, {3}, {4}});
    }
    TdialogClass& Dialog(std::size_t j) { return game.dialogs[j]; }
    void Start(std::int32_t index) { StartAtDialog(game, screen, music, presenter, index); }

    TempFolder folder;
};

TEST_F(StartAtDialogTest, ShowsTheLastPictureAndMusicOfTheChainWithoutItsVideos) {
    Dialog(0).music = "a.ogg";
    Dialog(0).image = "room.png";
    Dialog(1).video = "intro.mp4";
    Dialog(1).image = "hall.png";
    Dialog(2).music = "b.ogg";
    // The chain's last picture is hall.png from dialog 1 and its last music b.ogg from dialog 2,
    // while dialog 1's video is not launched. Both are set before the clear, and then dialog 3 is
    // shown as usual.
    Start(3);
    EXPECT_EQ(Take(), (CallLog{"picture pictures/hall.png", "music stop", "music close",
                               "music open music/b.ogg", "music play", "clear", "append message 3",
                               "append \r\n", "append ", "append ", "append "}));
    EXPECT_EQ(game.currentDialog, 3);
    EXPECT_EQ(game.lastImage, "hall.png");
    EXPECT_EQ(game.lastMusic, "b.ogg");
}

TEST_F(StartAtDialogTest, MusicStoppedOnTheWayStaysStopped) {
    Dialog(0).music = "a.ogg";
    Dialog(1).prevMusicStop = true;
    // The same music again changes nothing after the stop: silence.
    Dialog(2).music = "a.ogg";
    // Dialog 1 stops a.ogg, and dialog 2's a.ogg equals lastMusic, so no music call is made at
    // all.
    Start(3);
    EXPECT_EQ(Take(), (CallLog{"clear", "append message 3", "append \r\n", "append ", "append ",
                               "append "}));
    EXPECT_EQ(game.lastMusic, "a.ogg");

    // The dialog itself still names new music: it starts as usual.
    game = Game{};
    game.dialogs = Table(5, {{1}, {2}, {3}, {4}});
    Dialog(0).music = "a.ogg";
    Dialog(1).prevMusicStop = true;
    Dialog(3).music = "b.ogg";
    Start(3);
    // Index 0 is the clear and 1 and 2 are the stop and close, so b.ogg opens as dialog 3's own
    // music.
    EXPECT_EQ(Take()[3], "music open music/b.ogg");
}

TEST_F(StartAtDialogTest, AMissingPictureOnTheWayKeepsTheOneBefore) {
    Dialog(0).image = "room.png";
    Dialog(1).image = "gone.png";
    // The missing gone.png is skipped without a not-found line, so room.png from dialog 0 stays.
    Start(2);
    EXPECT_EQ(Take()[0], "picture pictures/room.png");
    EXPECT_EQ(game.lastImage, "room.png");
    EXPECT_EQ(screen.text.find("gone.png"), std::string::npos) << screen.text;
}

TEST_F(StartAtDialogTest, WithoutAChainNeitherPictureNorMusicButTheDialogsOwn) {
    Dialog(0).music = "a.ogg";
    Dialog(0).image = "room.png";
    // Dialog 5 is expected to have no chain, so dialog 0's music and picture are not applied.
    Dialog(3).firstDirection = 0;
    game.dialogs.push_back(Dialog(4));
    game.dialogs[5].id = 5;
    game.dialogs[5].image = "end.png";
    game.dialogs[5].video = "intro.mp4";
    Start(5);
    const CallLog calls = Take();
    // Only the first five calls are compared: the clear, the paused launch of dialog 5's own video
    // and its own picture.
    EXPECT_EQ(
        std::vector<std::string>(calls.begin(), calls.begin() + 5),
        (CallLog{"clear", "music pause", "launch " + folder.Path().string() + "/video/intro.mp4",
                 "music resume", "picture pictures/end.png"}));
    EXPECT_EQ(game.lastMusic, "");
}

}  // namespace
