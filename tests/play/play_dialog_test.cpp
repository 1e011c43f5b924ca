/*
 * Starts a script at dialog 2 and expects the music chosen on the way there, then a restart back
 * to dialog 0; a start dialog outside the story gives status 2 and a message with the dialog
 * count.
 */
#include <gtest/gtest.h>

#include "play/play_support.h"

namespace {

constexpr const char* kStory =
    "[dialog0]\nmessage = Start.\nfirstDirection = 1\nmusic = a.wav\n"
    "[dialog1]\nmessage = Middle.\nfirstDirection = 2\nvideo = v.mp4\n"
    "[dialog2]\nmessage = End.\n";

TEST(PlaythroughDialogTest, ScriptsStartAtTheDialogWithTheMusicOfTheWayThere) {
    TempFolder story;
    story.Write("game.ini", kStory);
    story.Write("music/a.wav", "a");
    story.Write("video/v.mp4", "v");
    PlaythroughOptions options = ScriptOptions(story.Write("script.txt", "restart\n"));
    options.startDialog = 2;
    const PlayResult played = Play(story.Path(), options);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out,
              "> (start)\nEnd.\n\n\n\n\n\n[music a.wav]\n"
              "> restart\nStart.\n\n\n\n\n\n");

    // The story has dialogs 0 to 2, so 3 is the first number outside it.
    options.startDialog = 3;
    const PlayResult outside = Play(story.Path(), options);
    EXPECT_EQ(outside.status, 2);
    EXPECT_EQ(outside.err, "quillmere-check: dialog 3 is not in the story: it has 3 dialogs\n");
}

}  // namespace
