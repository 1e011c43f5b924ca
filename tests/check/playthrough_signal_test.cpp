// The playthroughs' temporary save folder when the checker is ended by a
// signal: the real program, stopped in the middle of a playthrough.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

// Read to copy this process's environment into the spawned checker.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// One signal to end the checker with; the name becomes the test's name and its printed form.
struct EndingSignal {
    const char* name;
    int number;
};

// Lets gtest print the parameter by its name instead of its raw bytes.
void PrintTo(const EndingSignal& signal, std::ostream* out) {
    *out << signal.name;
}

// A file that cannot be opened gives an empty string, which then holds no token.
std::string FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The checker's save folder that holds the token, among those of every
// checker running on the machine.
std::optional<fs::path> FolderHolding(const std::vector<fs::path>& parents,
                                      const std::string& token) {
    // The error_code overloads make a missing or unreadable parent end its loop instead of
    // throwing. The name prefix narrows the search, and the token in save.ini picks this test's
    // folder out of any other checker's.
    for (const fs::path& parent : parents) {
        std::error_code error;
        for (fs::directory_iterator it(parent, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename().string().rfind("quillmere-play-", 0) == 0 &&
                FileBytes(it->path() / "save.ini").find(token) != std::string::npos) {
                return it->path();
            }
        }
    }
    return std::nullopt;
}

class PlaythroughSignalTest : public testing::TestWithParam<EndingSignal> {};

TEST_P(PlaythroughSignalTest, TheSaveFolderGoesWithTheProcess) {
    TempFolder story;
    TempFolder temporary;
    // A fresh random token per run ties the folder found to this run's save.
    const std::string token = "token-" + std::to_string(std::random_device{}());
    // Dialog 0's text is more than a pipe holds: the checker waits on its
    // output, which nobody reads, in the middle of the playthrough.
    story.Write("game.ini", "[dialog0]\nmessage=" + std::string(4 << 20, 'x') + "\n");
    const fs::path script = story.Write("s.txt", "1\n");
    // The token sits in an ini comment line, and the test expects it to turn up in the save.ini of
    // the playthrough's folder.
    const fs::path save = story.Write("start.ini", "[save]\ncurrentDialog=0\n; " + token + "\n");

    int output[2];
    // O_CLOEXEC keeps both ends out of the child. The dup2 below still gives it the write end as
    // stdout, because a descriptor made by dup2 does not carry the flag.
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Sends the checker's stderr to /dev/null.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The signals as a terminal or a service manager sends them: not ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    // With POSIX_SPAWN_SETSIGDEF the child starts with SIGTERM and SIGINT at their default action,
    // even if this test runner ignores them.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // TMPDIR points the child at a folder this test owns. Any TMPDIR already set is dropped below,
    // so the child sees exactly one.
    std::vector<std::string> environment = {"TMPDIR=" + temporary.Path().string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("TMPDIR=", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        // The strings outlive posix_spawn, so pointers to their data stay valid for the call.
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {CHECK_PROGRAM, "--play",      script.string(),
                                          "--save",      save.string(), story.Path().string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, CHECK_PROGRAM, &actions, &attributes, argv.data(), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // After this, only the child holds the write end.
    close(output[1]);

    // The two places searched for the save folder: /dev/shm and the child's TMPDIR.
    const std::vector<fs::path> parents = {"/dev/shm", temporary.Path()};
    std::optional<fs::path> folder;
    // Up to 600 polls 50 ms apart, about 30 seconds in all.
    for (int wait = 0; wait < 600 && !folder; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        folder = FolderHolding(parents, token);
    }
    ASSERT_TRUE(folder) << "the playthrough never made its save folder";

    // Sent while the checker is blocked writing the 4 MiB message.
    ASSERT_EQ(kill(child, GetParam().number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The read end stays open until the child has been reaped. Closing it earlier could end the
    // blocked write with SIGPIPE instead of the signal sent.
    close(output[0]);
    // The status must show death by the very signal sent, not a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().number)
        << "status " << status;
    std::error_code error;
    // The folder must be gone once the process is. remove_all then clears it in case it was left,
    // and the error_code keeps it from throwing.
    EXPECT_FALSE(fs::exists(*folder, error)) << *folder;
    fs::remove_all(*folder, error);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlaythroughSignalTest,
                         testing::Values(EndingSignal{"SIGTERM", SIGTERM},
                                         EndingSignal{"SIGINT", SIGINT}),
                         [](const testing::TestParamInfo<EndingSignal>& info) {
                             // Names the two instances SIGTERM and SIGINT.
                             return std::string(info.param.name);
                         });

}  // namespace
