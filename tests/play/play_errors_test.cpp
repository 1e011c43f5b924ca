#include <gtest/gtest.h>

#include "play/play_support.h"
#include "support/picture_fixtures.h"

namespace {

// A missing picture, a broken picture and an answer that leads out of the
// table, met on the way: the first and the last are lines in the text pane,
// the broken picture is what the window shows in an error box. After it the
// script goes on as after OK, and the input line keeps the command's text, as
// the window's does.
TEST(PlaythroughErrorsTest, MissingAndBrokenPicturesAndAnAnswerOutOfTheTable) {
    TempFolder story;
    story.Write("game.ini",
                "[dialog0]\n"
                "message = The hall.\n"
                "firstAnswer = 1. Upstairs\nfirstDirection = 1\n"
                "secondAnswer = 2. The cellar\nsecondDirection = 99\n"
                "thirdAnswer = 3. Outside\nthirdDirection = 2\n"
                "image = hall.png\n"
                "[dialog1]\n"
                "message = The attic.\n"
                "image = attic.png\n"
                "[dialog2]\n"
                "message = The garden.\n"
                "image = garden.png\n"
                "music = birds.wav\n"
                "video = gate.mp4\n");
    story.Write("pictures/attic.png", "not a picture at all");
    story.Write("pictures/garden.png", View(EncodedPicture(SolidPicture(8, 8, Qt::green), "png")));
    story.Write("video/gate.mp4", "film");
    story.Write("script.txt", "2\n1\nrestart\n1\n3\n3\n");

    const PlayResult played = Play(story.Path(), ScriptOptions(story.Path() / "script.txt"));

    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err, "");
    EXPECT_EQ(played.out,
              "> (start)\n"
              "\nFile hall.png not found!\n"
              "The hall.\n\n1. Upstairs\n2. The cellar\n3. Outside\n\n"
              "> 2\n"
              "\nFile hall.png not found!\n"
              "The hall.\n\n1. Upstairs\n2. The cellar\n3. Outside\n\n"
              "Dialog 99 not found!\n"
              "> 1\n"
              "[error Unable to read image data]\n"
              "> 1restart\n"
              "\nIncorrect command. Type correct comand or help to find out a list of available "
              "commands.\n"
              "> 1\n"
              "[error Unable to read image data]\n"
              "> 13\n"
              "\nIncorrect command. Type correct comand or help to find out a list of available "
              "commands.\n"
              "> 3\n"
              "\nFile birds.wav not found!\n"
              "The garden.\n\n\n\n\n\n"
              "[video gate.mp4]\n"
              "[picture garden.png]\n");
}

}  // namespace
