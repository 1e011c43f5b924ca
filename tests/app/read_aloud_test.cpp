/*
 * Checks that a form with read-aloud attached, started while SPEECHD_ADDRESS points at a socket
 * nothing listens on, shows a single notice that speech is unavailable after the first dialog and
 * still answers commands.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "app/read_aloud.h"
#include "support/window_rig.h"

namespace {

class ReadAloudTest : public testing::Test, public WindowRig {};

// With no speech-dispatcher to reach, the player says so once and goes on.
TEST_F(ReadAloudTest, WithoutSpeechTheTextSaysSoOnceAndThePlayerGoesOn) {
    const std::string socket = (folder.Path() / "no-speechd.sock").string();
    // The variable is set before ReadAloud is built and removed right after, so only that
    // construction sees the unreachable socket.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);
    folder.WorkIn();
    folder.Write(
        "game.ini",
        "[dialog0]\nmessage=hello\nfirstAnswer=1. On\nfirstDirection=1\n[dialog1]\nmessage=on\n");
    form = std::make_unique<TmainForm>(device, launcher, errors, [this] { ++terminations; });
    form->FormCreate();
    ReadAloud readAloud(*form);
    unsetenv("SPEECHD_ADDRESS");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(Shown().startsWith("hello\n\n1. On\n\n\n\nSpeech is not available ("))
        << Shown().toStdString();
    EXPECT_TRUE(Shown().endsWith("); the story goes on silent.\n")) << Shown().toStdString();
    Command("1");
    // After a command the notice is gone and only the new dialog shows.
    EXPECT_EQ(Shown(), "on\n\n\n\n\n\n");
    ExpectNoErrorBox();
}

}  // namespace
