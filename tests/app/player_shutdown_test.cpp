#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "support/temp_folder.h"

namespace {

// The whole player in a process of its own: Abort in the error box of a key
// press ends it with exit code 0 without destroying the window under its own
// handler, and "exit" goes through the whole shutdown.
class PlayerShutdownTest : public testing::Test {
  protected:
    PlayerShutdownTest() {
        folder.Write("game.ini",
                     "[dialog0]\nmessage=start\nfirstDirection=1\n[dialog1]\nimage=broken.png\n");
        folder.Write("pictures/broken.png", "this is no picture");
    }

    // The driver's exit code; -1 when it crashed.
    int Drive(const QString& mode) {
        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        player.setProcessEnvironment(environment);
        player.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(PLAYER_DRIVER_PROGRAM), {mode});
        EXPECT_TRUE(player.waitForFinished(30000));
        return player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1;
    }

    TempFolder folder;
};

TEST_F(PlayerShutdownTest, AbortFromAKeyPressEndsWithExitCodeZero) {
    EXPECT_EQ(Drive("abort"), 0);
}

TEST_F(PlayerShutdownTest, ExitGoesThroughTheWholeShutdown) {
    EXPECT_EQ(Drive("exit"), 0);
}

}  // namespace
