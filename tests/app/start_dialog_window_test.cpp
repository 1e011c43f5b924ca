/*
 * Checks opening the window on a later dialog. FormCreate with a loaded story and a start index
 * replays the way there for pictures and music but not videos, and restart still returns to dialog
 * 0.
 */
#include <gtest/gtest.h>

#include "story/story_loader.h"
#include "support/picture_fixtures.h"
#include "support/window_rig.h"

namespace {

class StartDialogWindowTest : public testing::Test, public WindowRig {};

// quillmere --dialog 2: the window opens on dialog 2 with the picture and the
// music that reading dialogs 0 and 1 left, and restart still goes to dialog 0.
TEST_F(StartDialogWindowTest, OpensOnTheDialogWithThePictureAndMusicOfTheWayThere) {
    folder.WorkIn();
    folder.Write("game.ini",
                 "[dialog0]\nmessage=Gate.\nfirstDirection=1\nimage=red.png\nmusic=a.ogg\n"
                 "[dialog1]\nmessage=Hall.\nfirstDirection=2\nimage=blue.png\nvideo=v.mp4\n"
                 "[dialog2]\nmessage=Tower.\nfirstAnswer=Back\nfirstDirection=1\n");
    folder.Write("pictures/red.png", View(EncodedPicture(SolidPicture(8, 8, Qt::red), "png")));
    folder.Write("pictures/blue.png", View(EncodedPicture(SolidPicture(8, 8, Qt::blue), "png")));
    folder.Write("music/a.ogg", "x");
    folder.Write("video/v.mp4", "x");

    form = std::make_unique<TmainForm>(device, launcher, errors, [this] { ++terminations; });
    // Start index 2: the way 0 to 1 to 2 leaves blue.png from dialog 1 on the picture pane and
    // a.ogg from dialog 0 opened, while v.mp4 from dialog 1 is never launched.
    form->FormCreate(*LoadStory(), 2);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    EXPECT_EQ(Shown().toStdString(), "Tower.\n\nBack\n\n\n\n");
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Access().PictureView().Picture().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(Logged("music open music/a.ogg"));
    EXPECT_FALSE(Logged("launch")) << "the way's videos are not played";
    ExpectNoErrorBox();

    // Restart goes to dialog 0, whose red picture replaces the blue one.
    Command("restart");
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(Access().PictureView().Picture().pixelColor(0, 0), QColor(Qt::red));
}

}  // namespace
