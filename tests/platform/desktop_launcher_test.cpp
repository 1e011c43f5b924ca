/*
 * Tests DesktopLauncher with OpenerOnly, where only the opener passed to the constructor runs. The
 * fixture writes shell-script openers that record their arguments, environment, open descriptors
 * or signal state into files in a TempFolder, and each test reads those files after OpenAndWait
 * returns. Failures are checked through the runtime_error text, built as: Failed to execute
 * "<opener> "<path>"", error code: <errno>. Several tests change process-wide signal handlers, the
 * signal mask or the environment, and set them back after the call.
 */
#include "platform/desktop_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The stand-in opener only: what the machine's desktop would choose stays out.
constexpr auto kOpenerOnly = DesktopLauncher::Handlers::OpenerOnly;

// Runs a stand-in opener, written as a shell script at test time.
class DesktopLauncherTest : public testing::Test {
  protected:
    // The mode is set to 0755 outright, replacing whatever Write gave the file.
    std::string WriteExecutable(const std::string& name, const std::string& content) {
        fs::path file = folder.Write(name, content);
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        return file.string();
    }

    std::string WriteOpener(const std::string& body) {
        return WriteExecutable("opener", "#!/bin/sh\n" + body);
    }

    // The opener writes its argument count on one line, then each argument
    // followed by a NUL, to "arguments".
    std::string WriteRecordingOpener() {
        // A NUL can never occur inside an argument, so NUL-terminated fields let any other byte
        // survive, newlines and tabs included. The count line shows whether an argument was split
        // or merged.
        return WriteOpener("{ printf '%s\\n' \"$#\"; printf '%s\\0' \"$@\"; } > '" +
                           Output("arguments") + "'\n");
    }

    std::vector<std::string> RecordedArguments() const {
        std::string recorded = folder.Read("arguments");
        std::size_t countEnd = recorded.find('\n');
        // A missing newline means the file is empty or absent, which is read as the opener never
        // having run.
        if (countEnd == std::string::npos) {
            ADD_FAILURE() << "the opener did not run";
            return {};
        }
        std::size_t count = std::stoul(recorded.substr(0, countEnd));
        std::vector<std::string> arguments;
        std::size_t start = countEnd + 1;
        // Splits the rest at each NUL; bytes after the last NUL are not part of any argument and
        // are dropped.
        for (std::size_t end; (end = recorded.find('\0', start)) != std::string::npos;
             start = end + 1) {
            arguments.push_back(recorded.substr(start, end - start));
        }
        EXPECT_EQ(arguments.size(), count) << recorded;
        return arguments;
    }

    std::string Output(const std::string& name) const { return (folder.Path() / name).string(); }

    TempFolder folder;
};

// Turns a thrown runtime_error into its text and anything else into "(no error)", so a test can
// compare the whole message in one check.
std::string ErrorMessage(DesktopLauncher& launcher, const std::string& path) {
    try {
        launcher.OpenAndWait(path);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST_F(DesktopLauncherTest, PassesThePathAsItsOneUnchangedArgument) {
    DesktopLauncher launcher(kOpenerOnly, WriteRecordingOpener());
    const std::string base = folder.Path().string() + "/";
    // Blanks, quotes, globs, $ expansions, %-sequences, a leading dash and a bare "--help" would
    // each change or split the argument if it passed through a shell or an option parser on its
    // way.
    const std::vector<std::string> paths = {
        base + "plain.mp4",
        base + "with blank.mp4",
        base + "  two  blanks  .mp4",
        base + "tom & jerry.mp4",
        base + "100% done %PATH%.mp4",
        base + "$HOME and ${HOME}.mp4",
        base + "-rf.mp4",
        base + "видео фильм.mp4",
        base + "quote\" back\\slash 'single' `tick` *?.mp4",
        base + "tab\tnew\nline.mp4",
        "--help",
    };
    for (const std::string& path : paths) {
        // Clears the last path's record, so a stale file cannot satisfy the next comparison.
        fs::remove(Output("arguments"));
        launcher.OpenAndWait(path);
        EXPECT_EQ(RecordedArguments(), std::vector<std::string>{path}) << path;
    }
}

TEST_F(DesktopLauncherTest, WaitsUntilTheOpenerHasEnded) {
    DesktopLauncher launcher(kOpenerOnly,
                             WriteOpener("sleep 0.5\n: > '" + Output("marker") + "'\n"));
    auto start = std::chrono::steady_clock::now();
    launcher.OpenAndWait("/tmp/video.mp4");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(fs::exists(Output("marker")));
    // The opener sleeps 0.5 s, so 450 ms shows the call waited for it, with 50 ms to spare.
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));
}

// A global, so that the capture-free handler below can reach it; volatile sig_atomic_t is the type
// a signal handler may safely write.
volatile sig_atomic_t interruptions = 0;

// A signal that interrupts the wait must not end it early.
TEST_F(DesktopLauncherTest, KeepsWaitingWhenASignalInterrupts) {
    struct sigaction count = {};
    // Only a lambda with no captures converts to the plain function pointer that sa_handler takes.
    count.sa_handler = [](int) { interruptions = interruptions + 1; };
    sigemptyset(&count.sa_mask);
    count.sa_flags = 0;  // no SA_RESTART: waitpid returns EINTR
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGUSR1, &count, &previous), 0);
    interruptions = 0;

    DesktopLauncher launcher(kOpenerOnly,
                             WriteOpener("sleep 0.4\n: > '" + Output("marker") + "'\n"));
    // Aimed at this thread: a signal sent to the process may land on another.
    pthread_t waiting = pthread_self();
    // 150 ms lands inside the opener's 400 ms sleep, while the launcher is waiting.
    std::thread interrupter([waiting] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pthread_kill(waiting, SIGUSR1);
    });
    EXPECT_NO_THROW(launcher.OpenAndWait("/tmp/video.mp4"));
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);
    // Exactly one delivery, and the marker shows the wait went on past it until the opener
    // finished.
    EXPECT_EQ(interruptions, 1);
    EXPECT_TRUE(fs::exists(Output("marker")));
}

TEST_F(DesktopLauncherTest, IgnoresHowTheOpenerEnds) {
    // Two nonzero exit statuses and death by SIGKILL; none of them may turn into an exception.
    for (const char* ending : {"exit 7\n", "exit 255\n", "kill -KILL $$\n"}) {
        DesktopLauncher launcher(kOpenerOnly, WriteOpener(ending));
        EXPECT_NO_THROW(launcher.OpenAndWait("/tmp/video.mp4")) << ending;
    }
}

TEST_F(DesktopLauncherTest, ReportsAnOpenerThatCannotBeStarted) {
    // Readable but not executable, so starting it fails with EACCES.
    fs::path notExecutable = folder.Write("not-executable", "#!/bin/sh\n");
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    // Executable, but its interpreter line names a shell that does not exist, which exec reports
    // as ENOENT.
    std::string badInterpreter = WriteExecutable("bad-interpreter", "#!/no/such/shell\n");
    folder.WorkIn();

    struct Case {
        std::string opener;
        int errorCode;
    };
    const std::vector<Case> cases = {
        {Output("missing"), ENOENT},
        {notExecutable.string(), EACCES},
        {folder.Path().string(), EACCES},
        {badInterpreter, ENOENT},
        // Never searched in PATH, even for a bare name.
        {"sh", ENOENT},
        {"", ENOENT},
    };
    const std::string path = "/tmp/my video & more.mp4";
    for (const Case& c : cases) {
        DesktopLauncher launcher(kOpenerOnly, c.opener);
        // The opener and the path appear exactly as given, with no escaping, even for the empty
        // opener.
        EXPECT_EQ(ErrorMessage(launcher, path),
                  "Failed to execute \"" + c.opener + " \"" + path +
                      "\"\", error code: " + std::to_string(c.errorCode))
            << c.opener;
    }
}

TEST_F(DesktopLauncherTest, RefusesAPathHoldingANul) {
    std::string opener = WriteRecordingOpener();
    DesktopLauncher launcher(kOpenerOnly, opener);
    // The length 16 keeps the embedded NUL and "b.mp4" in the string; the message shows "?" where
    // the NUL was and the code is EINVAL.
    EXPECT_EQ(ErrorMessage(launcher, std::string("/tmp/a.mp4\0b.mp4", 16)),
              "Failed to execute \"" + opener +
                  " \"/tmp/a.mp4?b.mp4\"\", error code: " + std::to_string(EINVAL));
    // No record means the path was refused before the opener ran.
    EXPECT_FALSE(fs::exists(Output("arguments")));
}

TEST_F(DesktopLauncherTest, ReportsAFailedWait) {
    // With SIGCHLD ignored the kernel reaps the child itself and waitpid
    // fails with ECHILD once it has ended.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
    std::string opener = WriteOpener("exit 0\n");
    DesktopLauncher launcher(kOpenerOnly, opener);
    std::string message = ErrorMessage(launcher, "/tmp/video.mp4");
    // The previous SIGCHLD action is restored before checking, so the ignore setting never
    // outlives this test.
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(message, "Failed to execute \"" + opener +
                           " \"/tmp/video.mp4\"\", error code: " + std::to_string(ECHILD));
}

// The player changes its own environment after it has made its launcher.
TEST_F(DesktopLauncherTest, PassesTheEnvironmentAsItWasWhenMade) {
    // The variable set here is gone, and the one cleared here is set, by the time OpenAndWait
    // runs, so the opener's environment shows which moment the launcher captured.
    unsetenv("QT_ENABLE_HIGHDPI_SCALING");
    setenv("QUILLMERE_STARTED_WITH", "yes", 1);
    DesktopLauncher launcher(kOpenerOnly, WriteOpener("env > '" + Output("environment") + "'\n"));
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QUILLMERE_STARTED_WITH");
    launcher.OpenAndWait("/tmp/video.mp4");
    unsetenv("QT_ENABLE_HIGHDPI_SCALING");

    // A leading newline lets "\nNAME=" match the first line of env's output as well.
    const std::string environment = "\n" + folder.Read("environment");
    EXPECT_NE(environment.find("\nQUILLMERE_STARTED_WITH=yes\n"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("\nQT_ENABLE_HIGHDPI_SCALING="), std::string::npos) << environment;
}

TEST_F(DesktopLauncherTest, HandsOnNoDescriptorBeyondTheStandardThree) {
    std::string leakedName = folder.Write("leaked.txt", "x").string();
    int leaked = ::open(leakedName.c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
    // A descriptor of 3 or more lies beyond the standard three, so only inheritance could bring it
    // into the opener.
    ASSERT_GE(leaked, 3);
    DesktopLauncher launcher(kOpenerOnly,
                             WriteOpener("ls -l /proc/$$/fd > '" + Output("descriptors") + "'\n"));
    launcher.OpenAndWait("/tmp/video.mp4");
    ::close(leaked);

    std::string descriptors = folder.Read("descriptors");
    // Descriptor 1 is the script's redirection into the output file and exists either way, so only
    // 0 and 2 are checked as passed on.
    EXPECT_NE(descriptors.find(" 0 -> "), std::string::npos) << descriptors;
    EXPECT_NE(descriptors.find(" 2 -> "), std::string::npos) << descriptors;
    EXPECT_EQ(descriptors.find(leakedName), std::string::npos) << descriptors;
}

// The stand-in is Perl here: dash clears its signal mask when it starts.
TEST_F(DesktopLauncherTest, StartsTheOpenerWithDefaultSignals) {
    const char* perl = "/usr/bin/perl";
    if (!fs::exists(perl)) {
        GTEST_SKIP() << perl << " is not installed";
    }
    std::string opener =
        WriteExecutable("opener", std::string("#!") + perl + "\n" +
                                      "open(my $in, '<', '/proc/self/status') or die;\n"
                                      "open(my $out, '>', '" +
                                      Output("signals") +
                                      "') or die;\n"
                                      "print $out grep { /^Sig(Blk|Ign):/ } <$in>;\n");

    // Blocks SIGUSR2 and ignores SIGPIPE in the test process, so an opener that inherited either
    // setting would show it in its status lines.
    sigset_t blockUsr2;
    sigemptyset(&blockUsr2);
    sigaddset(&blockUsr2, SIGUSR2);
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blockUsr2, &previousMask), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previousPipe = {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe), 0);

    DesktopLauncher(kOpenerOnly, opener).OpenAndWait("/tmp/video.mp4");
    sigaction(SIGPIPE, &previousPipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    // Bit n - 1 stands for signal n. Perl ignores SIGFPE itself, and glibc's
    // posix_spawn leaves its own internal signals ignored: look at ours only.
    std::string signals = folder.Read("signals");
    unsigned long long blocked = 0;
    unsigned long long ignored = 0;
    // The Perl script keeps /proc's line order, SigBlk before SigIgn, and the space in the format
    // also matches the newline between them.
    ASSERT_EQ(std::sscanf(signals.c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2)
        << signals;
    // Nothing may stay blocked, SIGUSR2 included.
    EXPECT_EQ(blocked, 0u) << signals;
    // On Linux SIGPIPE is 13, so bit 12, mask 0x1000, must be clear in the ignored set.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << signals;
}

}  // namespace
