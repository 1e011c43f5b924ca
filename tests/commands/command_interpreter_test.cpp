/*
 * Drives the command interpreter through its key handler on a small story loaded from a temporary
 * folder, then checks the text pane, the current dialog and the termination callback. Each test
 * calls Start first, which loads the story and presents dialog 0. Command then types a line and
 * presses Enter, and Shown reads the pane back without carriage returns so the expected strings
 * can use plain newlines. Dialog 0 has four kinds of answer: one with a direction into the table,
 * one with none, one pointing at 99 and one at -1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "commands/command_interpreter.h"
#include "commands/input_line.h"
#include "story/story_loader.h"
#include "support/presentation_rig.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

const char* const kStory =
    "[dialog0]\n"
    "message=start\n"
    "firstAnswer=1. go\nfirstDirection=1\n"
    "secondAnswer=2. nowhere\n"
    "thirdAnswer=3. far\nthirdDirection=99\n"
    "fourthAnswer=4. back\nfourthDirection=-1\n"
    "[dialog1]\n"
    "message=one\n"
    "firstAnswer=1. on\nfirstDirection=2\n"
    "[dialog2]\n"
    "message=two\n"
    "secondDirection=1\n";

// The text pane as the reader sees it, one line per line, from dialog 0.
const std::string kDialog0 = "start\n\n1. go\n2. nowhere\n3. far\n4. back\n";
// Dialog 1 has only a first answer, yet the pane still gets four answer lines: the message, a
// blank line, then one line per answer slot, empty ones included.
const std::string kDialog1 = "one\n\n1. on\n\n\n\n";
// Help appends this after the current pane; it starts with a newline so it opens on a blank line
// below the dialog.
const std::string kHelp =
    "\nList of available commands:\n1, 2, 3 or 4 - choose the answer in dialog\n"
    "save - save the game\nload - load previously saved game\n"
    "restart - start the game from beginning\n"
    "clear - remove all text and reload current dialog\n"
    "help - shows the list of available commands (you are here)\nexit - close the game\n";
const std::string kIncorrect =
    "\nIncorrect command. Type correct comand or help to find out a list of available "
    "commands.\n";

// Holds the typed line in a plain field, so a test can set it before Enter and check afterwards
// that the interpreter cleared it.
class FakeInputLine : public InputLine {
  public:
    std::string Text() const override { return text; }
    void SetText(const std::string& newText) override { text = newText; }
    std::string text;
};

// The commands on the presenter with recording fakes, on a story written
// into a temporary folder, started at dialog 0 as the window starts it.
class CommandInterpreterTest : public testing::Test, public PresentationRig {
  protected:
    // Must run before any command. It changes into the temporary folder so the story and any
    // save.ini land there, and it stops the test if the story fails to load.
    void Start(const std::string& story) {
        folder.WorkIn();
        folder.Write("game.ini", story);
        std::optional<DialogTable> loaded = LoadStory();
        ASSERT_TRUE(loaded);
        game.dialogs = std::move(*loaded);
        presenter.PresentDialog(0);
    }

    void Command(const std::string& typed) {
        input.text = typed;
        interpreter.KeyPress(kEnterKey);
        // Every command line, understood or not, is expected to empty the input field.
        EXPECT_EQ(input.text, "") << "after " << typed;
    }

    std::string Shown() const {
        std::string shown = screen.text;
        // The screen stores line ends as CR LF; dropping each CR lets the expected text compare
        // with LF only.
        shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
        return shown;
    }

    TempFolder folder;
    FakeInputLine input;
    int terminations = 0;
    // The callback only counts calls, so tests can check that exit asks for termination without
    // ending the test process.
    CommandInterpreter interpreter{game,  screen, presenter,
                                   music, input,  [this] { ++terminations; }};
};

struct CommandCase {
    const char* name;
    const char* typed;
    std::string shown;  // the text pane afterwards, starting from dialog 0
    std::int32_t currentDialog;
};

// Lets gtest print a failing row by its name, typed text and expected pane instead of as raw
// bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name << ": typed " << Quoted(c.typed) << " shows " << Quoted(c.shown) << " at dialog "
         << c.currentDialog;
}

class CommandTableTest : public CommandInterpreterTest,
                         public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, RunsExactlyOneRow) {
    const CommandCase& c = GetParam();
    Start(kStory);
    ASSERT_EQ(Shown(), kDialog0);
    Command(c.typed);
    EXPECT_EQ(Shown(), c.shown) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(game.currentDialog, c.currentDialog) << c.typed;
    EXPECT_EQ(terminations, 0);
}

// Each row starts from dialog 0. Answer 2 has no direction and leaves the pane alone; answers 3
// and 4 point outside the table, so they append a not-found line and stay on dialog 0. Command
// words match in any ASCII case. A leading or trailing blank, digits outside 1 to 4, and words in
// another script or with accents all give the incorrect-command text.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTableTest,
    testing::Values(CommandCase{"AnswerWithADirection", "1", kDialog1, 1},
                    CommandCase{"AnswerWithoutADirection", "2", kDialog0, 0},
                    CommandCase{"AnswerOutsideTheTable", "3", kDialog0 + "Dialog 99 not found!\n",
                                0},
                    CommandCase{"AnswerToMinusOne", "4", kDialog0 + "Dialog -1 not found!\n", 0},
                    CommandCase{"HelpLowerCase", "help", kDialog0 + kHelp, 0},
                    CommandCase{"HelpUpperCase", "HELP", kDialog0 + kHelp, 0},
                    CommandCase{"HelpMixedCase", "Help", kDialog0 + kHelp, 0},
                    CommandCase{"HelpAfterABlank", " help", kDialog0 + kIncorrect, 0},
                    CommandCase{"HelpBeforeABlank", "help ", kDialog0 + kIncorrect, 0},
                    CommandCase{"Empty", "", kDialog0 + kIncorrect, 0},
                    CommandCase{"AnswerZero", "0", kDialog0 + kIncorrect, 0},
                    CommandCase{"AnswerFive", "5", kDialog0 + kIncorrect, 0},
                    CommandCase{"TwoDigits", "11", kDialog0 + kIncorrect, 0},
                    CommandCase{"ClearUpperCase", "CLEAR", kDialog0, 0},
                    CommandCase{"Restart", "restart", kDialog0, 0},
                    CommandCase{"SaveUpperCase", "SAVE", kDialog0 + "game saved.\n", 0},
                    CommandCase{"LoadWithoutASave", "load", kDialog0 + "save.ini not found!\n", 0},
                    CommandCase{"HelpInRussian", "ПОМОЩЬ", kDialog0 + kIncorrect, 0},
                    CommandCase{"HelpWithAnAccent", "hélp", kDialog0 + kIncorrect, 0}),
    RowNamed());

// Only the Enter key runs the line: a letter and a newline character leave both the field and the
// pane untouched.
TEST_F(CommandInterpreterTest, OnlyEnterRunsTheLine) {
    Start(kStory);
    input.text = "help";
    interpreter.KeyPress(U'h');
    interpreter.KeyPress(U'\n');
    EXPECT_EQ(input.text, "help");
    EXPECT_EQ(Shown(), kDialog0);
}

// In dialog 2, answer 1 has text but no direction, while answer 2 has no text but direction 1, so
// only the direction decides whether an answer moves. Clear wipes the help text and redraws dialog
// 1; restart returns to dialog 0.
TEST_F(CommandInterpreterTest, AnswersWalkTheStoryAndRestartAndClearComeBack) {
    Start(kStory);
    Command("1");
    Command("1");
    EXPECT_EQ(game.currentDialog, 2);
    Command("1");
    EXPECT_EQ(game.currentDialog, 2) << "no direction: nothing happens";
    Command("2");
    EXPECT_EQ(game.currentDialog, 1) << "an empty answer with a direction";
    Command("help");
    Command("clear");
    EXPECT_EQ(Shown(), kDialog1);
    Command("restart");
    EXPECT_EQ(Shown(), kDialog0);
}

// The story has no dialog sections, so presenting dialog 0 fails. Answers, clear and restart each
// print the not-found line again, while help still works.
TEST_F(CommandInterpreterTest, CommandsOnAnEmptyTableSayTheDialogIsMissing) {
    Start("[other]\nx=1\n");
    EXPECT_EQ(Shown(), "Dialog 0 not found!\n");
    for (const char* typed : {"1", "4", "clear", "restart"}) {
        Command(typed);
        EXPECT_TRUE(Shown().ends_with("Dialog 0 not found!\n")) << typed;
    }
    Command("help");
    EXPECT_TRUE(Shown().ends_with(kHelp));
}

// The save file uses CR LF lines and writes empty values for the picture and music this story
// never set.
TEST_F(CommandInterpreterTest, SaveRestartLoadComesBackToTheSavedDialog) {
    Start(kStory);
    Command("1");
    Command("save");
    EXPECT_EQ(folder.Read("save.ini"), "[save]\r\ncurrentDialog=1\r\nlastImage=\r\nlastMusic=\r\n");
    Command("restart");
    Command("load");
    EXPECT_EQ(game.currentDialog, 1);
    EXPECT_EQ(Shown(), kDialog1);
}

// Exit leaves the pane as it was and calls the termination callback exactly once.
TEST_F(CommandInterpreterTest, ExitAsksForTerminationOnceAndShowsNothing) {
    Start(kStory);
    Command("Exit");
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(Shown(), kDialog0);
}

}  // namespace
