/*
 * Checks that save and load in a playthrough use a save file apart from the story's own save.ini.
 * The fixture writes a three-dialog story, Start, Middle and End, with music at Start and End,
 * plus a save.ini whose bytes each test compares afterwards. Unchanged bytes show that no
 * playthrough read or overwrote that file. PlayScript runs one script, optionally starting from a
 * given save file.
 */
#include <gtest/gtest.h>

#include "play/play_support.h"

namespace {

// Dialog 0 leads to 1 and 1 to 2; Middle names no music, so the music last started when Middle is
// reached is a.wav.
constexpr const char* kStory =
    "[dialog0]\nmessage = Start.\nfirstDirection = 1\nmusic = a.wav\n"
    "[dialog1]\nmessage = Middle.\nfirstDirection = 2\n"
    "[dialog2]\nmessage = End.\nmusic = b.wav\n";

// The story's own save file, which no playthrough may read or write.
constexpr const char* kOwnSave = "[save]\r\ncurrentDialog=2\r\nlastImage=\r\nlastMusic=b.wav\r\n";

class PlaythroughSaveTest : public testing::Test {
  protected:
    void SetUp() override {
        story.Write("game.ini", kStory);
        story.Write("music/a.wav", "a");
        story.Write("music/b.wav", "b");
        story.Write("save.ini", kOwnSave);
    }
    // The start save is written as start.ini, so a test can check afterwards that its bytes did
    // not change.
    PlayResult PlayScript(const char* script, const char* startSave = nullptr) {
        PlaythroughOptions options = ScriptOptions(story.Write("script.txt", script));
        if (startSave != nullptr) {
            options.saveFile = story.Write("start.ini", startSave).string();
        }
        return Play(story.Path(), options);
    }

    TempFolder story;
};

TEST_F(PlaythroughSaveTest, SaveAndLoadUseAFileOfTheirOwn) {
    // The first load finds no save yet. Saving at Middle stores lastMusic a.wav, so after End
    // starts b.wav, loading returns to Middle and starts a.wav again.
    const PlayResult played = PlayScript("load\n1\nsave\n1\nload\n");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out,
              "> (start)\nStart.\n\n\n\n\n\n[music a.wav]\n"
              "> load\nStart.\n\n\n\n\n\nsave.ini not found!\n"
              "> 1\nMiddle.\n\n\n\n\n\n"
              "> save\nMiddle.\n\n\n\n\n\ngame saved.\n"
              "> 1\nEnd.\n\n\n\n\n\n[music b.wav]\n"
              "> load\nMiddle.\n\n\n\n\n\n[music a.wav]\n");
    EXPECT_EQ(FileBytes(story.Path() / "save.ini"), kOwnSave);
}

// The second script's load is expected to find nothing, so a save made by one script does not
// carry over to the next.
TEST_F(PlaythroughSaveTest, EachScriptStartsWithoutTheSaveOfTheOneBefore) {
    PlaythroughOptions options;
    options.scripts = {story.Write("first.txt", "save\n").string(),
                       story.Write("second.txt", "load\n").string()};
    const PlayResult played = Play(story.Path(), options);
    EXPECT_NE(played.out.find("> load\nStart.\n\n\n\n\n\nsave.ini not found!\n"), std::string::npos)
        << played.out;
    EXPECT_EQ(FileBytes(story.Path() / "save.ini"), kOwnSave);
}

TEST_F(PlaythroughSaveTest, StartsFromACopyOfTheSaveFileGiven) {
    // currentDialog 1 with lastMusic b.wav makes load jump to Middle with b.wav, which Middle
    // itself never starts; the final check of start.ini shows the save went to a copy.
    const char* startSave = "[save]\ncurrentDialog=1\nlastMusic=b.wav\n";
    const PlayResult played = PlayScript("load\n1\nsave\n", startSave);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out,
              "> (start)\nStart.\n\n\n\n\n\n[music a.wav]\n"
              "> load\nMiddle.\n\n\n\n\n\n[music b.wav]\n"
              "> 1\nEnd.\n\n\n\n\n\n"
              "> save\nEnd.\n\n\n\n\n\ngame saved.\n");
    EXPECT_EQ(FileBytes(story.Path() / "start.ini"), startSave);
    EXPECT_EQ(FileBytes(story.Path() / "save.ini"), kOwnSave);
}

// A missing start save stops the run with status 2 before any transcript is printed.
TEST_F(PlaythroughSaveTest, AMissingSaveFileCannotBeStartedFrom) {
    PlaythroughOptions options = ScriptOptions(story.Write("script.txt", "load\n"));
    options.saveFile = (story.Path() / "absent.ini").string();
    const PlayResult played = Play(story.Path(), options);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.out, "");
    EXPECT_NE(played.err.find("absent.ini: No such file or directory"), std::string::npos)
        << played.err;
}

}  // namespace
