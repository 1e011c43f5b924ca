#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// What became of asking the desktop for its default handler of a file.
struct DesktopHandlerLaunch {
    // False when the desktop names no handler for the type, or it could not
    // be started: the caller hands the file to the desktop's opener instead.
    bool launched = false;
    // The processes the handler runs in, to be waited for. Empty when the
    // desktop started it some other way (through D-Bus activation).
    std::vector<pid_t> processes;
    // The handler's command line as its desktop entry gives it, for messages.
    std::string commandLine;
};

// Starts the program that the desktop opens files of this MIME type with,
// found as the desktop finds it (the shared MIME database and mimeapps.list,
// through GIO), with the file's absolute path, the given environment, no
// inherited descriptors beyond the standard three, and every signal at its
// default. The processes are not reaped: the caller waits for them.
DesktopHandlerLaunch LaunchDesktopHandler(const std::string& absolutePath,
                                          const std::string& mimeType,
                                          const std::vector<std::string>& environment);
