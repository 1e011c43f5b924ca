/*
 * Opens a video with the desktop and blocks until the program showing it has ended. The
 * constructor copies the environment once; OpenAndWait tries the desktop's default handler when
 * the launcher is DesktopFirst and the video type is known, and otherwise spawns the opener. Every
 * started process is reaped by WaitFor, first through the optional wait_ hook and then by a
 * blocking waitpid. Failures to spawn or wait are thrown as runtime_error naming the command line
 * and the errno value.
 */
#include "platform/desktop_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_handler.h"
#include "platform/spawn_settings.h"
#include "platform/video_type.h"

extern char** environ;

namespace {

std::runtime_error LaunchError(std::string commandLine, int errorCode) {
    // The message is read as a C string: a NUL would hide the rest of it.
    std::replace(commandLine.begin(), commandLine.end(), '\0', '?');
    return std::runtime_error("Failed to execute \"" + commandLine +
                              "\", error code: " + std::to_string(errorCode));
}

}  // namespace

DesktopLauncher::DesktopLauncher(Handlers handlers, std::string openerPath)
    : handlers_(handlers), openerPath_(std::move(openerPath)) {
    // Copied here, once: later changes to the player's own environment never reach the programs it
    // starts.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment_.emplace_back(*entry);
    }
}

bool DesktopLauncher::IsVideo(const std::string& absolutePath) {
    return IsVideoFile(absolutePath);
}

void DesktopLauncher::OpenAndWait(const std::string& absolutePath) {
    // A path with a NUL skips the handler and reaches StartOpener, which throws EINVAL for it.
    if (handlers_ == Handlers::DesktopFirst && absolutePath.find('\0') == std::string::npos) {
        // An empty type means no known video type, so the opener is used.
        if (const std::string type = VideoType(absolutePath); !type.empty()) {
            const DesktopHandlerLaunch handler =
                LaunchDesktopHandler(absolutePath, type, environment_);
            // A launch whose processes list is empty (D-Bus activation) returns at once with
            // nothing to wait for.
            if (handler.launched) {
                for (const pid_t process : handler.processes) {
                    WaitFor(process, handler.commandLine + " \"" + absolutePath + "\"");
                }
                return;
            }
        }
    }
    StartOpener(absolutePath);
}

void DesktopLauncher::StartOpener(const std::string& absolutePath) {
    const std::string commandLine = openerPath_ + " \"" + absolutePath + "\"";
    // A NUL would cut the argument short and open some other file.
    if (openerPath_.find('\0') != std::string::npos ||
        absolutePath.find('\0') != std::string::npos) {
        throw LaunchError(commandLine, EINVAL);
    }

    SpawnFileActions actions;
    SpawnAttributes attributes;
    // The first failing setting is thrown; the signal defaults are not tried after a descriptor
    // failure.
    int error = actions.CloseDescriptorsFrom(kFirstPrivateDescriptor);
    if (error == 0) {
        error = attributes.DefaultSignals();
    }
    if (error != 0) {
        throw LaunchError(commandLine, error);
    }

    // Copies give non-const char* for argv and envp, which posix_spawn takes as char* const[].
    std::string opener = openerPath_;
    std::string argument = absolutePath;
    char* const argv[] = {opener.data(), argument.data(), nullptr};
    std::vector<std::string> environment = environment_;
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    // envp ends with a null pointer, as exec requires.
    envp.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn, not posix_spawnp: the opener is never looked up in PATH.
    error = posix_spawn(&child, opener.c_str(), actions.Get(), attributes.Get(), argv, envp.data());
    if (error != 0) {
        throw LaunchError(commandLine, error);
    }
    WaitFor(child, commandLine);
}

void DesktopLauncher::WaitFor(int process, const std::string& commandLine) {
    int waitError = 0;
    bool reaped = false;
    // Reaps the process if it has ended; never raises, as it may run inside
    // an event loop.
    const auto ended = [&] {
        if (reaped || waitError != 0) {
            return true;
        }
        int status = 0;
        const pid_t result = waitpid(process, &status, WNOHANG);
        if (result == process) {
            reaped = true;
        } else if (result == -1 && errno != EINTR) {
            waitError = errno;
        }
        return reaped || waitError != 0;
    };
    // The hook may return before the process ends; the loop below then blocks until it does, and
    // is skipped when the hook already reaped it.
    if (wait_) {
        wait_(ended);
    }
    int status = 0;
    while (!reaped && waitError == 0 && waitpid(process, &status, 0) == -1) {
        // EINTR only retries; any other error ends the loop and is thrown.
        if (errno != EINTR) {
            waitError = errno;
        }
    }
    if (waitError != 0) {
        throw LaunchError(commandLine, waitError);
    }
}
