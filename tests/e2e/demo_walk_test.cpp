/*
 * Walks the demo story in the real window with the real SDL music device, checking dialogs,
 * pictures, music, saves and video launches as commands are typed. SetUp builds the demo media
 * into a temporary folder before opening the window there. TearDown checks that no error box or
 * abort happened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <thread>

#include "platform/sdl_music_device.h"
#include "support/window_rig.h"

namespace {

namespace fs = std::filesystem;

// A reader's walk through the demo story on the real window, with the real
// music device; only the video player is a stand-in.
class DemoWalkTest : public testing::Test, public WindowRig {
  protected:
    void SetUp() override {
        fs::copy_file(fs::path(DEMO_FOLDER) / "game.ini", folder.Path() / "game.ini");
        // The media program must exit with 0 before the window opens, so every picture and sound
        // the story names exists.
        QProcess media;
        media.start(QStringLiteral(DEMO_MEDIA_PROGRAM),
                    {QString::fromStdString(folder.Path().string())});
        ASSERT_TRUE(media.waitForFinished(120000));
        ASSERT_EQ(media.exitCode(), 0);
        folder.WorkIn();
        Open(music);
    }
    // The window lets go of the music device before the device goes.
    void TearDown() override {
        form.reset();
        ExpectNoErrorBox();
        EXPECT_EQ(aborts, 0);
    }

    // Reads only the image size from the file, for comparing with the picture the window shows.
    QSize PictureSize(const char* name) const {
        return QImageReader(QString::fromStdString((folder.Path() / "pictures" / name).string()))
            .size();
    }
    bool MusicAudibleSoon() const {
        // Waits briefly so the device has started or stopped playback before it is asked.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return music.IsAudible();
    }

    SdlMusicDevice music;
};

TEST_F(DemoWalkTest, AnswersSaveRestartLoadAndExit) {
    ASSERT_EQ(Current(), 0);
    EXPECT_TRUE(Shown().startsWith("Night falls"));
    EXPECT_EQ(Access().PictureView().Picture().size(), PictureSize("harbour.png"));
    EXPECT_TRUE(MusicAudibleSoon());

    Command("1");
    EXPECT_EQ(Current(), 1);
    // Dialog 1's first answer has no direction, so typing it again leaves the reader in dialog 1.
    Command("1");
    EXPECT_EQ(Current(), 1) << "the locked door leads nowhere";
    Command("3");
    EXPECT_EQ(Current(), 2);
    EXPECT_TRUE(Shown().contains(QString::fromUtf8("Фёдор")));
    Command("1");
    Command("1");
    ASSERT_EQ(Current(), 6);
    // The video launch is logged once, with an absolute path under the working folder.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "launch " + (fs::current_path() / "video" / "crossing.mp4").string()),
              1);
    EXPECT_EQ(Access().PictureView().Picture().size(), PictureSize("wreck.gif"));

    Command("save");
    EXPECT_TRUE(Shown().endsWith("game saved.\n"));
    EXPECT_EQ(folder.Read("save.ini"),
              "[save]\r\ncurrentDialog=6\r\nlastImage=wreck.gif\r\nlastMusic=oars.wav\r\n");

    Command("1");
    Command("1");
    ASSERT_EQ(Current(), 12);
    EXPECT_FALSE(MusicAudibleSoon()) << "this dialog stops the music";

    // Restart typed in capitals also works.
    Command("RESTART");
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(MusicAudibleSoon()) << "dialog 0 starts its music again";

    // Load returns to dialog 6 with its saved picture and music, after dialog 12 had silenced the
    // music.
    Command("load");
    EXPECT_EQ(Current(), 6);
    EXPECT_EQ(Access().PictureView().Picture().size(), PictureSize("wreck.gif"));
    EXPECT_EQ(Access().CurrentGame().lastMusic, "oars.wav");
    EXPECT_TRUE(MusicAudibleSoon());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& call) { return call.rfind("launch", 0) == 0; }),
              2)
        << "loading replays the dialog's video";

    Command("exit");
    EXPECT_EQ(terminations, 1);
}

}  // namespace
