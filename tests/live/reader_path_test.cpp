/*
 * Tests ReaderPath, which records the dialogs a reader has seen and the answers taken between
 * them. FollowIn replays that record through an edited story, given both the new table and the
 * table the record was made in. It returns a Walk with the dialog the reader now stands at and, if
 * the replay broke, the line shown to the reader. Played builds a path the way the player does:
 * Start at dialog 0, then one Answered per answer. A table of edits to one four-dialog story, plus
 * three single cases, checks where the walk ends, what it reports, and that the recorded visits
 * survive a walk that breaks.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "live/reader_path.h"
#include "story/answers.h"
#include "story/ini_document.h"
#include "story/story_loader.h"

namespace {

// Parses story text as if it were the bytes of a game.ini file, so each case can spell out its
// whole story inline.
DialogTable Story(const std::string& text) {
    return ReadStory(IniDocument::FromBytes("game.ini", text));
}

// The reader starts at dialog 0 and takes these answers.
ReaderPath Played(const DialogTable& story, const std::vector<int>& answers) {
    // Answers are counted from 1, and AnswerDirection turns an answer into the dialog index it
    // leads to. Example with kToTheTower {1, 1}: dialog 0 answer 1 leads to 1, dialog 1 answer 1
    // leads to 2, so the path holds three visits and ends at the Tower.
    ReaderPath path;
    path.Start(story[0]);
    std::int32_t at = 0;
    for (const int answer : answers) {
        const std::int32_t to = AnswerDirection(story[at], answer);
        // Each Answered records the dialog left, the answer taken and the dialog reached; the next
        // step starts from the dialog reached.
        path.Answered(story[at], answer, story[to]);
        at = to;
    }
    return path;
}

// Gate -1-> Hall -1-> Tower; Hall -2-> Cellar. The reader is in the tower.
constexpr const char* kBefore =
    "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
    "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
    "secondAnswer=Cellar door\nsecondDirection=3\n"
    "[dialog2]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=1\n"
    "[dialog3]\nmessage=Cellar\n";
// Gate, then Hall, then Tower: the path every table row replays.
const std::vector<int> kToTheTower = {1, 1};

// after is the edited story, dialog is where the walk must end, and line is the message it must
// report, empty when the whole path still holds.
struct PathCase {
    const char* name;
    const char* after;
    std::int32_t dialog;
    const char* line;
};

void PrintTo(const PathCase& row, std::ostream* out) {
    *out << row.name;
}

class ReaderPathTableTest : public testing::TestWithParam<PathCase> {};

TEST_P(ReaderPathTableTest, FollowsThePathThroughTheChangedStory) {
    const PathCase& row = GetParam();
    const DialogTable before = Story(kBefore);
    ReaderPath path = Played(before, kToTheTower);
    // The second argument is the story the path was played in, so FollowIn can compare each step
    // with what the reader actually saw.
    const ReaderPath::Walk walk = path.FollowIn(Story(row.after), before);
    EXPECT_EQ(walk.dialog, row.dialog);
    EXPECT_EQ(walk.brokenLine, row.line);
}

// Traced rows: Renumbered keeps Hall's "Stairs" pointing at the Tower, which is now dialog 3, so
// the walk ends at 3 with no message. CurrentDialogDeleted leaves Hall's answer 1 pointing at
// dialog 2, which no longer exists ("leads nowhere"), so the reader stays at Hall, dialog 1. In
// CurrentDialogDeletedAndTheNextMovedUp, dialog 2 exists but is the Cellar, so the walk reports
// "leads elsewhere". In FirstStepBroken, dialog 0 has no direction, so the reader stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderPathTableTest,
    testing::Values(
        PathCase{"Unchanged", kBefore, 2, ""},
        PathCase{"CurrentDialogEdited",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
                 "secondAnswer=Cellar door\nsecondDirection=3\n"
                 "[dialog2]\nmessage=The top of the tower, windy\nfirstAnswer=Down\n"
                 "firstDirection=1\n"
                 "[dialog3]\nmessage=Cellar\n",
                 2, ""},
        PathCase{"Renumbered",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=2\n"
                 "[dialog1]\nmessage=Cellar\n"
                 "[dialog2]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=3\n"
                 "secondAnswer=Cellar door\nsecondDirection=1\n"
                 "[dialog3]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=2\n",
                 3, ""},
        PathCase{"CurrentDialogDeleted",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
                 "secondAnswer=Cellar door\nsecondDirection=3\n",
                 1, "Story changed: answer 1 of dialog 1 now leads nowhere; you are at dialog 1."},
        PathCase{"CurrentDialogDeletedAndTheNextMovedUp",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
                 "secondAnswer=Cellar door\nsecondDirection=2\n"
                 "[dialog2]\nmessage=Cellar\n",
                 1,
                 "Story changed: answer 1 of dialog 1 now leads elsewhere; you are at dialog 1."},
        PathCase{"AnswerInsertedBeforeTheChosenOne",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Look around\nfirstDirection=3\n"
                 "secondAnswer=Stairs\nsecondDirection=2\n"
                 "thirdAnswer=Cellar door\nthirdDirection=3\n"
                 "[dialog2]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=1\n"
                 "[dialog3]\nmessage=Cellar\n",
                 2, ""},
        PathCase{"ChosenAnswerRetargeted",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=3\n"
                 "secondAnswer=Cellar door\nsecondDirection=3\n"
                 "[dialog2]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=1\n"
                 "[dialog3]\nmessage=Cellar\n",
                 1,
                 "Story changed: answer 1 of dialog 1 now leads elsewhere; you are at dialog 1."},
        PathCase{"ChosenAnswerReworded",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Climb the stairs\nfirstDirection=2\n"
                 "secondAnswer=Cellar door\nsecondDirection=3\n"
                 "[dialog2]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=1\n"
                 "[dialog3]\nmessage=Cellar\n",
                 2, ""},
        PathCase{"DialogZeroEditedWhileDeepInTheStory",
                 "[dialog0]\nmessage=The gate, in the rain\nfirstAnswer=Go in\n"
                 "firstDirection=1\n"
                 "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
                 "secondAnswer=Cellar door\nsecondDirection=3\n"
                 "[dialog2]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=1\n"
                 "[dialog3]\nmessage=Cellar\n",
                 2, ""},
        PathCase{"FirstStepBroken",
                 "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\n"
                 "[dialog1]\nmessage=Hall\n",
                 0, "Story changed: answer 1 of dialog 0 now leads nowhere; you are at dialog 0."}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// The half story cuts dialog 1 mid-message and has no dialog 2. The walk stops at Hall, yet Visits
// still holds all three dialogs. Once the whole story is back, the same path reaches the Tower
// again with no message.
TEST(ReaderPathTest, AHalfWrittenStoryDoesNotShortenThePath) {
    const DialogTable whole = Story(kBefore);
    ReaderPath path = Played(whole, kToTheTower);
    const DialogTable half = Story(
        "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n[dialog1]\nmessage=Ha");
    EXPECT_EQ(path.FollowIn(half, whole).dialog, 1);
    EXPECT_EQ(path.Visits().size(), 3U);
    // The tables swap roles here: the half story is now the one the reader last saw.
    const ReaderPath::Walk back = path.FollowIn(whole, half);
    EXPECT_EQ(back.dialog, 2);
    EXPECT_EQ(back.brokenLine, "");
}

// After a break that leaves the reader shown at Hall, their next answer must continue from Hall.
// The path then ends Gate, Hall, Cellar, and the old Tower visit is no longer the third entry.
TEST(ReaderPathTest, TheReadersMoveAfterABreakGoesOnFromWhereTheReaderWasShown) {
    const DialogTable story = Story(kBefore);
    ReaderPath path = Played(story, kToTheTower);
    const DialogTable shortened = Story(
        "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n"
        "[dialog1]\nmessage=Hall\nsecondAnswer=Cellar door\nsecondDirection=2\n"
        "[dialog2]\nmessage=Cellar\n");
    ASSERT_EQ(path.FollowIn(shortened, story).dialog, 1);
    path.Answered(shortened[1], 2, shortened[2]);
    ASSERT_EQ(path.Visits().size(), 3U);
    EXPECT_EQ(path.Visits()[2].message, "Cellar");
    // Following the new path in its own story ends at the Cellar, which is dialog 2 in the
    // shortened table.
    EXPECT_EQ(path.FollowIn(shortened, shortened).dialog, 2);
}

// A path whose first visit is dialog 3, with no answers. When the cellar disappears the walk falls
// back to dialog 0 and says why. When the cellar comes back the walk returns to 3, so the start
// itself was kept.
TEST(ReaderPathTest, AStartThatIsGoneFallsBackToDialogZeroUntilItComesBack) {
    const DialogTable story = Story(kBefore);
    ReaderPath path;
    path.Start(story[3]);  // as after load of a save at the cellar
    const DialogTable withoutCellar = Story(
        "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\n[dialog1]\nmessage=Hall\n");
    const ReaderPath::Walk gone = path.FollowIn(withoutCellar, story);
    EXPECT_EQ(gone.dialog, 0);
    EXPECT_EQ(gone.brokenLine,
              "Story changed: dialog 3, where you started, is gone; you are at "
              "dialog 0.");
    EXPECT_EQ(path.FollowIn(story, withoutCellar).dialog, 3);
}

}  // namespace
