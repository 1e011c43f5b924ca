#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

// The whole player in a process of its own.
class PlayerProcessTest : public testing::Test {
  protected:
    PlayerProcessTest() {
        folder.Write("game.ini",
                     "[dialog0]\nmessage=start\nfirstDirection=1\n[dialog1]\nimage=broken.png\n");
        folder.Write("pictures/broken.png", "this is no picture");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    // The driver's exit code; -1 when it crashed.
    int Drive(const QString& mode) {
        QProcess player;
        player.setProcessEnvironment(environment);
        player.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(PLAYER_DRIVER_PROGRAM), {mode});
        EXPECT_TRUE(player.waitForFinished(30000));
        return player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1;
    }

    TempFolder folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// Abort in the error box of a key press ends the player with exit code 0,
// without destroying the window under its own handler.
TEST_F(PlayerProcessTest, AbortFromAKeyPressEndsWithExitCodeZero) {
    EXPECT_EQ(Drive("abort"), 0);
}

TEST_F(PlayerProcessTest, ExitGoesThroughTheWholeShutdown) {
    EXPECT_EQ(Drive("exit"), 0);
}

// The first dialog's video goes through the desktop's real opener to a
// recording handler, registered as the default for MP4 in a desktop of the
// test's own; the handler sees the environment the player was started with,
// without the player's own window settings.
TEST_F(PlayerProcessTest, TheVideoPlayerGetsTheEnvironmentThePlayerWasStartedWith) {
    const std::filesystem::path home = folder.Path() / "home";
    const std::string video = (folder.Path() / "video" / "clip.mp4").string();
    std::filesystem::create_directories(folder.Path() / "video");
    const std::string ffmpeg =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=black:s=32x32:d=0.2:r=10 "
        "-c:v mpeg4 '" +
        video + "'";
    if (!std::filesystem::exists("/usr/bin/xdg-open") || std::system(ffmpeg.c_str()) != 0) {
        GTEST_SKIP() << "needs xdg-open and ffmpeg";
    }
    const std::string record = (folder.Path() / "handled").string();
    folder.Write("home/handler", "#!/bin/sh\nenv > '" + record + "'\n");
    std::filesystem::permissions(home / "handler", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    folder.Write("home/share/applications/recorder.desktop",
                 "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                     (home / "handler").string() + " %f\nMimeType=video/mp4;\n");
    folder.Write("home/config/mimeapps.list",
                 "[Default Applications]\nvideo/mp4=recorder.desktop\n");
    folder.Write("game.ini", "[dialog0]\nmessage=start\nvideo=clip.mp4\n");

    environment.insert("HOME", QString::fromStdString(home.string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "share").string()));
    // Should the handler not be found, no web browser is tried instead.
    environment.insert("BROWSER", "/bin/false");
    // No display: the handler is found and started without one, and nothing
    // on the machine's own displays can take the video instead.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("QT_ENABLE_HIGHDPI_SCALING");
    environment.insert("QUILLMERE_STARTED_WITH", "yes");
    EXPECT_EQ(Drive("exit"), 0);

    const std::string handled = "\n" + folder.Read("handled");
    EXPECT_NE(handled.find("\nQUILLMERE_STARTED_WITH=yes\n"), std::string::npos) << handled;
    EXPECT_EQ(handled.find("\nQT_ENABLE_HIGHDPI_SCALING="), std::string::npos) << handled;
}

}  // namespace
