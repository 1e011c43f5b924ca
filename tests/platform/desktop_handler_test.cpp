#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process/child_process.h"
#include "platform/desktop_launcher.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A desktop of the test's own: handlers registered in the user's data folder
// and mimeapps.list as a desktop registers them, and no other application
// (the machine's own data folders hold only their MIME database).
class DesktopHandlerTest : public testing::Test {
  protected:
    void SetUp() override {
        video = (folder.Path() / "video" / "clip.mp4").string();
        fs::create_directories(folder.Path() / "video");
        const std::string ffmpeg =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=black:s=32x32:d=0.2:r=10 "
            "-c:v mpeg4 '" +
            video + "'";
        // A nonzero status covers ffmpeg failing as well as ffmpeg not being installed; both skip
        // the test, since every case needs a real video.
        if (std::system(ffmpeg.c_str()) != 0) {
            GTEST_SKIP() << "ffmpeg could not make the test video";
        }
        fs::create_directories(folder.Path() / "system");
        // XDG_DATA_DIRS is later set to the "system" folder alone, so this link is the only place
        // the MIME database can be found when the video's type is looked up.
        fs::create_directory_symlink("/usr/share/mime", folder.Path() / "system" / "mime");
        // printf with '%s' writes the first argument with no trailing newline, so the record
        // compares equal to the video path as it is.
        opener = WriteScript("opener", "printf '%s' \"$1\" > '" + Record("opener") + "'\n");
    }

    std::string Record(const std::string& name) const {
        return (folder.Path() / (name + ".record")).string();
    }

    std::string WriteScript(const std::string& name, const std::string& body) {
        // Every script lives under bin/ and gets the owner's execute bit added to whatever mode
        // Write gave it.
        const fs::path script = folder.Write("bin/" + name, "#!/bin/sh\n" + body);
        fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
        return script.string();
    }

    void RegisterDefaultHandler(const std::string& program) {
        // The %f field code is replaced by the file's path. This entry is the only one claiming
        // video/mp4, and mimeapps.list names it as the default.
        folder.Write("home/share/applications/recorder.desktop",
                     "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + program +
                         " %f\nMimeType=video/mp4;\n");
        folder.Write("home/config/mimeapps.list",
                     "[Default Applications]\nvideo/mp4=recorder.desktop\n");
    }

    // Opens the video in a child process, where the desktop's settings are
    // read afresh; returns how long the launcher waited, in milliseconds.
    long OpenOnDesktop(const char* desktop) {
        const ChildOutcome outcome = RunInChild([&] {
            setenv("HOME", (folder.Path() / "home").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder.Path() / "home" / "share").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder.Path() / "home" / "config").c_str(), 1);
            setenv("XDG_DATA_DIRS", (folder.Path() / "system").c_str(), 1);
            setenv("XDG_CONFIG_DIRS", (folder.Path() / "system").c_str(), 1);
            // Any fallback that consults BROWSER runs a program that does nothing and fails.
            setenv("BROWSER", "/bin/false", 1);
            // No session bus: GIO must not start one for the test.
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Record("no-bus")).c_str(), 1);
            // A null desktop removes the variable altogether, which the tests report as "(none)".
            if (desktop != nullptr) {
                setenv("XDG_CURRENT_DESKTOP", desktop, 1);
            } else {
                unsetenv("XDG_CURRENT_DESKTOP");
            }
            DesktopLauncher launcher(DesktopLauncher::Handlers::DesktopFirst, opener);
            const auto start = std::chrono::steady_clock::now();
            launcher.OpenAndWait(video);
            const auto waited = std::chrono::steady_clock::now() - start;
            return std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
        });
        EXPECT_TRUE(outcome.ExitedWithZero()) << outcome.DescribeStatus();
        // A failed child yields -1, which fails every caller's EXPECT_GE check along with the
        // expectation above.
        return outcome.ExitedWithZero() ? std::stol(outcome.report) : -1;
    }

    TempFolder folder;
    std::string video;
    std::string opener;
};

TEST_F(DesktopHandlerTest, WaitsForAForegroundHandlerOnEveryDesktop) {
    RegisterDefaultHandler(
        WriteScript("handler", "sleep 0.6\nprintf '%s' \"$1\" > '" + Record("handler") + "'\n"));
    for (const char* desktop : {"GNOME", "KDE", static_cast<const char*>(nullptr)}) {
        // The handler's record is removed before each desktop, so each iteration needs a fresh
        // write.
        fs::remove(Record("handler"));
        const long waited = OpenOnDesktop(desktop);
        const std::string shown = desktop != nullptr ? desktop : "(none)";
        // The handler sleeps 600 ms before writing, so 550 proves the launcher waited for it, with
        // 50 ms to spare.
        EXPECT_GE(waited, 550) << shown;
        EXPECT_EQ(folder.Read("handler.record"), video) << shown;
        // The opener's record is never removed in the loop, so an opener run on any desktop also
        // fails the iterations after it.
        EXPECT_FALSE(fs::exists(Record("opener"))) << shown;
    }
}

// A handler that hands the file to a process of its own and returns cannot
// be waited for: the launcher returns when the handler does.
TEST_F(DesktopHandlerTest, AHandlerThatForksIsWaitedForOnlyUntilItReturns) {
    // The handler backgrounds a subshell that writes the record after one second, and itself exits
    // at once.
    RegisterDefaultHandler(WriteScript(
        "handler", "( sleep 1; printf '%s' \"$1\" > '" + Record("handler") + "' ) &\nexit 0\n"));
    // Under 900 ms means the launcher returned before the backgrounded subshell's one-second sleep
    // ended.
    EXPECT_LT(OpenOnDesktop("GNOME"), 900);
    EXPECT_FALSE(fs::exists(Record("handler")));
    // Polls for up to 100 × 50 ms, about five seconds, for the backgrounded write.
    for (int tries = 0; tries < 100 && !fs::exists(Record("handler")); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(folder.Read("handler.record"), video) << "the forked player never ran";
}

TEST_F(DesktopHandlerTest, WithoutAHandlerTheDesktopsOpenerTakesTheFile) {
    // No handler is registered here; the value is checked only to be non-negative, which shows the
    // child succeeded.
    EXPECT_GE(OpenOnDesktop("GNOME"), 0);
    EXPECT_EQ(folder.Read("opener.record"), video);
}

TEST_F(DesktopHandlerTest, AHandlerThatCannotStartLeavesTheFileToTheOpener) {
    // The entry's Exec names a file that is never written, so the handler cannot start.
    RegisterDefaultHandler((folder.Path() / "bin" / "missing").string());
    EXPECT_GE(OpenOnDesktop(nullptr), 0);
    EXPECT_EQ(folder.Read("opener.record"), video);
}

}  // namespace
