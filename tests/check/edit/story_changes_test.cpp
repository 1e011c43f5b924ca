// The trial of a restructuring: insert a dialog, delete one, swap two
// chapters; once by hand with one mistake planted, once through renumbering.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/edit/dialog_renumbering.h"
#include "check/edit/file_order.h"
#include "check/edit/story_changes.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> Ids(const Findings& findings) {
    std::vector<std::string> ids;
    for (const Finding& finding : findings) {
        ids.push_back(std::string(finding.id) + "@" + std::to_string(finding.line));
    }
    return ids;
}

StoryChanges Compare(const std::string& old, const std::string& now) {
    TempFolder folder;
    return CompareStories(folder.Write("old.ini", old).string(),
                          folder.Write("game.ini", now).string());
}

// A café: the waiter chapter (4 to 6) and the chess chapter (7 and 8).
const std::string kOld =
    "[dialog0]\nmessage=You enter the cafe.\nfirstAnswer=Sit down\nfirstDirection=1\n"
    "secondAnswer=Look around\nsecondDirection=2\n"
    "[dialog1]\nmessage=You sit at a table.\nfirstAnswer=Call the waiter\nfirstDirection=3\n"
    "[dialog2]\nmessage=The room is full of smoke.\nfirstAnswer=Ask the waiter\n"
    "firstDirection=4\nsecondAnswer=Watch the chess player\nsecondDirection=7\n"
    "[dialog3]\nmessage=The waiter brings coffee.\nfirstAnswer=Drink\nfirstDirection=9\n"
    "secondAnswer=Leave\nsecondDirection=5\n"
    "[dialog4]\nmessage=The waiter shrugs and points at the door.\nfirstAnswer=Leave\n"
    "firstDirection=5\n"
    "[dialog5]\nmessage=Outside it rains.\nfirstAnswer=Walk home\nfirstDirection=6\n"
    "[dialog6]\nmessage=You are home. The end.\n"
    "[dialog7]\nmessage=The chess player looks up.\nfirstAnswer=Play a game\n"
    "firstDirection=8\n"
    "[dialog8]\nmessage=You lose the game.\nfirstAnswer=Order coffee\nfirstDirection=9\n"
    "[dialog9]\nmessage=The coffee is bitter. The end.\n";

// The restructuring as an author writes it before renumbering: a cab
// ([dialog900]) inserted after dialog 5 behind a new answer, the waiter's
// shrug (4) deleted with the answer that led to it, and the chess chapter
// moved above the waiter's.
const std::string kRestructured =
    "[dialog0]\nmessage=You enter the cafe.\nfirstAnswer=Sit down\nfirstDirection=1\n"
    "secondAnswer=Look around\nsecondDirection=2\n"
    "[dialog1]\nmessage=You sit at a table.\nfirstAnswer=Call the waiter\nfirstDirection=3\n"
    "[dialog2]\nmessage=The room is full of smoke.\n"
    "secondAnswer=Watch the chess player\nsecondDirection=7\n"
    "[dialog3]\nmessage=The waiter brings coffee.\nfirstAnswer=Drink\nfirstDirection=9\n"
    "secondAnswer=Leave\nsecondDirection=5\n"
    "[dialog7]\nmessage=The chess player looks up.\nfirstAnswer=Play a game\n"
    "firstDirection=8\n"
    "[dialog8]\nmessage=You lose the game.\nfirstAnswer=Order coffee\nfirstDirection=9\n"
    "[dialog5]\nmessage=Outside it rains.\nfirstAnswer=Walk home\nfirstDirection=6\n"
    "secondAnswer=Hail a cab\nsecondDirection=900\n"
    "[dialog900]\nmessage=A cab stops.\nfirstAnswer=Get in\nfirstDirection=6\n"
    "[dialog6]\nmessage=You are home. The end.\n"
    "[dialog9]\nmessage=The coffee is bitter. The end.\n";

// The same by hand, numbers rewritten one by one, and one mistake: the answer
// that led to the deleted shrug is left in and still says 4, now the chess
// player's number.
const std::string kByHand =
    "[dialog0]\nmessage=You enter the cafe.\nfirstAnswer=Sit down\nfirstDirection=1\n"
    "secondAnswer=Look around\nsecondDirection=2\n"
    "[dialog1]\nmessage=You sit at a table.\nfirstAnswer=Call the waiter\nfirstDirection=3\n"
    "[dialog2]\nmessage=The room is full of smoke.\nfirstAnswer=Ask the waiter\n"
    "firstDirection=4\nsecondAnswer=Watch the chess player\nsecondDirection=4\n"
    "[dialog3]\nmessage=The waiter brings coffee.\nfirstAnswer=Drink\nfirstDirection=9\n"
    "secondAnswer=Leave\nsecondDirection=6\n"
    "[dialog4]\nmessage=The chess player looks up.\nfirstAnswer=Play a game\n"
    "firstDirection=5\n"
    "[dialog5]\nmessage=You lose the game.\nfirstAnswer=Order coffee\nfirstDirection=9\n"
    "[dialog6]\nmessage=Outside it rains.\nfirstAnswer=Walk home\nfirstDirection=8\n"
    "secondAnswer=Hail a cab\nsecondDirection=7\n"
    "[dialog7]\nmessage=A cab stops.\nfirstAnswer=Get in\nfirstDirection=8\n"
    "[dialog8]\nmessage=You are home. The end.\n"
    "[dialog9]\nmessage=The coffee is bitter. The end.\n";

// The old story with its chess chapter written above the waiter's, numbers
// unchanged: still the same story.
std::string ChessFirst() {
    const std::size_t waiter = kOld.find("[dialog4]");
    const std::size_t chess = kOld.find("[dialog7]");
    const std::size_t end = kOld.find("[dialog9]");
    return kOld.substr(0, waiter) + kOld.substr(chess, end - chess) +
           kOld.substr(waiter, chess - waiter) + kOld.substr(end);
}

TEST(StoryChangesTest, ARenumberingIsNoChangeAtAll) {
    const DialogRenumbering renumbered = RenumberInFileOrder(ChessFirst());
    ASSERT_TRUE(renumbered.bytes.has_value());
    ASSERT_TRUE(renumbered.Changed());
    const StoryChanges changes = Compare(ChessFirst(), *renumbered.bytes);
    EXPECT_EQ(Ids(changes.findings), std::vector<std::string>{});
    EXPECT_EQ(changes.matchedByMessage, 10U);
}

// Two dialogs with one message are told apart by where their answers lead,
// and the answers that lead to them by that too.
TEST(StoryChangesTest, DialogsThatShareAMessageFollowWhereTheyLead) {
    const std::string old =
        "[dialog0]\nmessage=Start\nfirstAnswer=Left\nfirstDirection=1\n"
        "secondAnswer=Right\nsecondDirection=2\n"
        "[dialog1]\nmessage=You wait.\nfirstAnswer=Go on\nfirstDirection=3\n"
        "[dialog2]\nmessage=You wait.\nfirstAnswer=Go on\nfirstDirection=4\n"
        "[dialog3]\nmessage=A door.\n[dialog4]\nmessage=A window.\n";
    const DialogRenumbering swapped = RenumberDialogs(old, DialogMapping{{1, 2}, {2, 1}});
    ASSERT_TRUE(swapped.bytes.has_value());
    const StoryChanges same = Compare(old, *swapped.bytes);
    EXPECT_EQ(Ids(same.findings), std::vector<std::string>{});
    EXPECT_EQ(same.matchedByMessage, 5U);

    std::string crossed = old;
    crossed.replace(crossed.find("firstDirection=1"), 16, "firstDirection=2");
    crossed.replace(crossed.find("secondDirection=2"), 17, "secondDirection=1");
    EXPECT_EQ(Ids(Compare(old, crossed).findings),
              (std::vector<std::string>{"answer-retargeted@4", "answer-retargeted@6"}));
}

TEST(StoryChangesTest, RestructuringThroughRenumberingOnlyAddsAndRemoves) {
    const DialogRenumbering renumbered = RenumberInFileOrder(kRestructured);
    ASSERT_TRUE(renumbered.bytes.has_value());
    const StoryChanges changes = Compare(kOld, *renumbered.bytes);
    EXPECT_EQ(Ids(changes.findings),
              (std::vector<std::string>{"dialog-removed@1", "dialog-added@35"}));
    EXPECT_EQ(StoryChangesSummary(changes),
              "matched 9 dialogs by their message and 0 by a similar message; 1 added, 1 removed");
}

TEST(StoryChangesTest, TheMistakeByHandIsARetargetedAnswer) {
    const StoryChanges changes = Compare(kOld, kByHand);
    EXPECT_EQ(
        Ids(changes.findings),
        (std::vector<std::string>{"answer-retargeted@14", "dialog-removed@14", "dialog-added@37"}));
    EXPECT_EQ(changes.findings[0].message,
              "firstAnswer \"Ask the waiter\" led to \"The waiter shrugs and points at the "
              "door.\" and now leads to \"The chess player looks up.\"");
}

TEST(StoryChangesTest, EditedTextMatchesByTheMostSimilarMessage) {
    const std::string now =
        "[dialog0]\nmessage=You enter the small cafe.\nfirstAnswer=Sit down\nfirstDirection=2\n"
        "[dialog1]\nmessage=Nothing like before.\n[dialog2]\nmessage=You sit at a table.\n";
    const StoryChanges changes = Compare(
        "[dialog0]\nmessage=You enter the cafe.\nfirstAnswer=Sit down\nfirstDirection=1\n"
        "[dialog1]\nmessage=You sit at a table.\n",
        now);
    EXPECT_EQ(Ids(changes.findings),
              (std::vector<std::string>{"dialog-edited@1", "dialog-added@5"}));
    EXPECT_EQ(changes.matchedBySimilarMessage, 1U);
}

TEST(StoryChangesTest, AnEndingNoLongerReachedIsLost) {
    const StoryChanges changes =
        Compare("[dialog0]\nfirstAnswer=On\nfirstDirection=1\n[dialog1]\nmessage=The end.\n",
                "[dialog0]\nfirstAnswer=On\nfirstDirection=0\n[dialog1]\nmessage=The end.\n");
    EXPECT_EQ(Ids(changes.findings),
              (std::vector<std::string>{"answer-retargeted@3", "ending-lost@4"}));
    EXPECT_EQ(changes.findings[0].message,
              "firstAnswer \"On\" led to \"The end.\" and now leads nowhere");
}

// The old version is read as the checker's other inputs are: a regular file
// within the size limit, never a pipe that would be waited on or a device.
TEST(StoryChangesTest, AnOldVersionThatIsNoRegularFileIsAnError) {
    TempFolder folder;
    const std::string story = folder.Write("game.ini", kOld).string();
    const std::string fifo = (folder.Path() / "old.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = (folder.Path() / "old.zero").string();
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& [old, reason] : std::vector<std::pair<std::string, std::string>>{
             {(folder.Path() / "none.ini").string(), "No such file or directory"},
             {fifo, "not a regular file"},
             {zero, "not a regular file"}}) {
        alarm(60);  // an old version that is waited on ends the test here
        try {
            CompareStories(old, story);
            ADD_FAILURE() << old << " was compared";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), old + ": " + reason);
        }
        alarm(0);
    }
}

}  // namespace
