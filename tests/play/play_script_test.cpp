/*
 * Checks how script files are parsed and how their commands appear in a playthrough. The first
 * test calls ParseScript directly. The others play a script against a small story and compare the
 * transcript written to out and the warnings written to err.
 */
#include <gtest/gtest.h>

#include "check/play/script.h"
#include "play/play_support.h"

namespace {

TEST(ScriptTest, CommentsAndBlankLinesAreSkippedWhateverTheLineEnds) {
    const Script script =
        ParseScript("s.txt", "# a comment\r\n1\r\n\r\n  \n HELP\rsave \n#2\nlast");
    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[0].line, 2u);
    EXPECT_EQ(script.commands[0].text, "1");
    EXPECT_EQ(script.commands[1].line, 5u);
    EXPECT_EQ(script.commands[1].text, " HELP");
    EXPECT_EQ(script.commands[2].line, 6u);
    EXPECT_EQ(script.commands[2].text, "save ");
    EXPECT_EQ(script.commands[3].line, 8u);
    EXPECT_EQ(script.commands[3].text, "last");
}

class PlaythroughScriptTest : public testing::Test {
  protected:
    PlayResult PlayScript(const std::string& storyText, const std::string& script) {
        story.Write("game.ini", storyText);
        return Play(story.Path(), ScriptOptions(story.Write("script.txt", script)));
    }
    TempFolder story;
};

TEST_F(PlaythroughScriptTest, ExitEndsTheScriptAndTheLinesAfterItAreReported) {
    // Three lines follow exit, but the comment is not counted, so the warning says 2; the warning
    // leaves the status at 0.
    const PlayResult played = PlayScript("[dialog0]\nmessage = Here.\n", "exit\n# gone\nhelp\n1\n");
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.out, "> (start)\nHere.\n\n\n\n\n\n> exit\nHere.\n\n\n\n\n\n");
    EXPECT_EQ(played.err, story.Path().string() +
                              "/script.txt:1: warning: exit ends the script; 2 later "
                              "lines are not run\n");
}

// The pane shows what the window shows: bytes that are not UTF-8 as "?",
// the entries' CR LF as LF. Keys that type nothing (a tab) are not typed, and
// the command shows as the reader typed it, before it is lower-cased.
TEST_F(PlaythroughScriptTest, ThePaneAndTheCommandAsTheWindowShowsThem) {
    // The lone byte 0xE9 is not UTF-8 and becomes "?", while the valid multi-byte sequences after
    // it pass through. The tab is dropped, so "H\tELP" runs as help. 0xFF shows as "?" and is an
    // unknown command. The pane keeps earlier text, so the help list appears again above that
    // error.
    const PlayResult played = PlayScript(
        "[dialog0]\nmessage = caf\xe9 \xd0\x9e\xd0\xba\nfirstAnswer = a\nfirstDirection = 1\n"
        "[dialog1]\nmessage = Next\n",
        "H\tELP\n\xff\n");
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.out,
              "> (start)\ncaf? Ок\n\na\n\n\n\n"
              "> HELP\ncaf? Ок\n\na\n\n\n\n"
              "\nList of available commands:\n1, 2, 3 or 4 - choose the answer in dialog\n"
              "save - save the game\nload - load previously saved game\n"
              "restart - start the game from beginning\n"
              "clear - remove all text and reload current dialog\n"
              "help - shows the list of available commands (you are here)\n"
              "exit - close the game\n"
              "> ?\ncaf? Ок\n\na\n\n\n\n"
              "\nList of available commands:\n1, 2, 3 or 4 - choose the answer in dialog\n"
              "save - save the game\nload - load previously saved game\n"
              "restart - start the game from beginning\n"
              "clear - remove all text and reload current dialog\n"
              "help - shows the list of available commands (you are here)\n"
              "exit - close the game\n"
              "\nIncorrect command. Type correct comand or help to find out a list of available "
              "commands.\n");
}

// A missing script and a folder without game.ini both give status 2; the second run takes its
// script from the first folder, so only the story is missing.
TEST_F(PlaythroughScriptTest, AStoryOrScriptThatCannotBeReadIsStatusTwo) {
    story.Write("game.ini", "[dialog0]\n");
    const PlayResult noScript = Play(story.Path(), ScriptOptions(story.Path() / "absent.txt"));
    EXPECT_EQ(noScript.status, 2);
    EXPECT_NE(noScript.err.find("absent.txt: No such file or directory"), std::string::npos);

    TempFolder empty;
    const PlayResult noStory = Play(empty.Path(), ScriptOptions(story.Write("s.txt", "1\n")));
    EXPECT_EQ(noStory.status, 2);
    EXPECT_NE(noStory.err.find("game.ini not found!"), std::string::npos);
}

}  // namespace
