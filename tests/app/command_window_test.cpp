#include <gtest/gtest.h>

#include <QTest>

#include "support/window_rig.h"

namespace {

// The commands themselves are tested on the interpreter
// (tests/commands/command_interpreter_test.cpp); this is the path from the
// keys typed into the window's input line to them and back to its text pane.
class CommandWindowTest : public testing::Test, public WindowRig {
  protected:
    void TearDown() override { ExpectNoErrorBox(); }
};

TEST_F(CommandWindowTest, TypedCommandsRunOnEnterInAnyCaseAndEmptyTheLine) {
    Start(
        "[dialog0]\nmessage=start\nfirstAnswer=1. go\nfirstDirection=1\n"
        "[dialog1]\nmessage=one\n");
    EXPECT_EQ(Shown(), "start\n\n1. go\n\n\n\n");
    Type("1");
    EXPECT_EQ(Current(), 0) << "nothing runs before Enter";
    Enter();
    EXPECT_EQ(Input().text(), "");
    EXPECT_EQ(Current(), 1);
    Command("HeLP");
    EXPECT_TRUE(Shown().startsWith("one\n\n\n\n\n\n\nList of available commands:\n"))
        << Shown().toStdString();
    Command("ПОМОЩЬ");
    EXPECT_TRUE(
        Shown().endsWith("\nIncorrect command. Type correct comand or help to find out a "
                         "list of available commands.\n"));
    Command("Exit");
    EXPECT_EQ(terminations, 1);
}

}  // namespace
