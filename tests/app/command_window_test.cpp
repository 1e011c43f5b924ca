#include <gtest/gtest.h>

#include <QTest>

#include "app/main_form.h"
#include "app/main_form_access.h"
#include "support/recording_fakes.h"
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

const QString kDialog0 = "start\n\n1. go\n2. nowhere\n3. far\n4. back\n";
const QString kHelp =
    "\nList of available commands:\n1, 2, 3 or 4 - choose the answer in dialog\n"
    "save - save the game\nload - load previously saved game\n"
    "restart - start the game from beginning\n"
    "clear - remove all text and reload current dialog\n"
    "help - shows the list of available commands (you are here)\nexit - close the game\n";
const QString kIncorrect =
    "\nIncorrect command. Type correct comand or help to find out a list of available "
    "commands.\n";

class CommandWindowTest : public testing::Test {
  protected:
    void Start(const std::string& story) {
        folder.WorkIn();
        folder.Write("game.ini", story);
        form = std::make_unique<TmainForm>(device, launcher, errors, [this] { ++terminations; });
        form->FormCreate();
        form->show();
    }
    void Command(const QString& text) {
        Access().CommandInput().clear();
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, &Access().CommandInput(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
        QTest::keyClick(&Access().CommandInput(), Qt::Key_Return);
        EXPECT_EQ(Access().CommandInput().text(), "") << "after " << text.toStdString();
    }
    QString Shown() const { return Access().TextPane().toPlainText(); }

    TempFolder folder;
    CallLog log;
    RecordingMusicDevice device{log};
    RecordingLauncher launcher{log};
    ErrorReporter errors{[] {},
                         [](const QString&, const std::string& text) -> ErrorAnswer {
                             ADD_FAILURE() << "unexpected error box: " << text;
                             return ErrorAnswer::Ok;
                         }};
    int terminations = 0;
    MainFormAccess Access() const { return MainFormAccess(*form); }

    std::unique_ptr<TmainForm> form;
};

struct CommandCase {
    const char* typed;
    QString shown;  // the text pane afterwards, starting from dialog 0
    std::int32_t currentDialog;
};

class CommandTableTest : public CommandWindowTest,
                         public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, RunsExactlyOneRow) {
    const CommandCase& c = GetParam();
    Start(kStory);
    ASSERT_EQ(Shown(), kDialog0);
    Command(QString::fromUtf8(c.typed));
    EXPECT_EQ(Shown(), c.shown) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(Access().CurrentGame().currentDialog, c.currentDialog) << c.typed;
    EXPECT_EQ(terminations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTableTest,
    testing::Values(
        CommandCase{"1", "one\n\n1. on\n\n\n\n", 1}, CommandCase{"2", kDialog0, 0},
        CommandCase{"3", kDialog0 + "Dialog 99 not found!\n", 0},
        CommandCase{"4", kDialog0 + "Dialog -1 not found!\n", 0},
        CommandCase{"help", kDialog0 + kHelp, 0}, CommandCase{"HELP", kDialog0 + kHelp, 0},
        CommandCase{"Help", kDialog0 + kHelp, 0}, CommandCase{" help", kDialog0 + kIncorrect, 0},
        CommandCase{"help ", kDialog0 + kIncorrect, 0}, CommandCase{"", kDialog0 + kIncorrect, 0},
        CommandCase{"0", kDialog0 + kIncorrect, 0}, CommandCase{"5", kDialog0 + kIncorrect, 0},
        CommandCase{"11", kDialog0 + kIncorrect, 0}, CommandCase{"CLEAR", kDialog0, 0},
        CommandCase{"restart", kDialog0, 0}, CommandCase{"SAVE", kDialog0 + "game saved.\n", 0},
        CommandCase{"load", kDialog0 + "save.ini not found!\n", 0},
        CommandCase{"ПОМОЩЬ", kDialog0 + kIncorrect, 0},
        CommandCase{"hélp", kDialog0 + kIncorrect, 0}));

TEST_F(CommandWindowTest, AnswersWalkTheStoryAndRestartAndClearComeBack) {
    Start(kStory);
    Command("1");
    Command("1");
    EXPECT_EQ(Access().CurrentGame().currentDialog, 2);
    Command("1");
    EXPECT_EQ(Access().CurrentGame().currentDialog, 2) << "no direction: nothing happens";
    Command("2");
    EXPECT_EQ(Access().CurrentGame().currentDialog, 1) << "an empty answer with a direction";
    Command("help");
    Command("clear");
    EXPECT_EQ(Shown(), "one\n\n1. on\n\n\n\n");
    Command("restart");
    EXPECT_EQ(Shown(), kDialog0);
}

TEST_F(CommandWindowTest, CommandsOnAnEmptyTableSayTheDialogIsMissing) {
    Start("[other]\nx=1\n");
    EXPECT_EQ(Shown(), "Dialog 0 not found!\n");
    for (const char* typed : {"1", "4", "clear", "restart"}) {
        Command(typed);
        EXPECT_TRUE(Shown().endsWith("Dialog 0 not found!\n")) << typed;
    }
    Command("help");
    EXPECT_TRUE(Shown().endsWith(kHelp));
}

TEST_F(CommandWindowTest, SaveRestartLoadComesBackToTheSavedDialog) {
    Start(kStory);
    Command("1");
    Command("save");
    EXPECT_EQ(folder.Read("save.ini"), "[save]\r\ncurrentDialog=1\r\nlastImage=\r\nlastMusic=\r\n");
    Command("restart");
    Command("load");
    EXPECT_EQ(Access().CurrentGame().currentDialog, 1);
    EXPECT_EQ(Shown(), "one\n\n1. on\n\n\n\n");
}

TEST_F(CommandWindowTest, ExitAsksForTerminationOnce) {
    Start(kStory);
    Command("Exit");
    EXPECT_EQ(terminations, 1);
}

}  // namespace
