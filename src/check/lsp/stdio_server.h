#pragma once

#include <chrono>
#include <iosfwd>

// The shortest time between two publications of the diagnostics: a change
// after a quiet spell is published as soon as the input holds no more
// changes, a burst of changes at most once in this time.
inline constexpr std::chrono::milliseconds kDiagnosticsDelay{10};

// Runs the language server on two file descriptors (standard input and
// output) until "exit" or the end of the input; logs to log. Returns the exit
// status.
int RunLanguageServer(int input, int output, std::ostream& log);
