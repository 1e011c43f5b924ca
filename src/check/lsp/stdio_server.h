#pragma once

#include <chrono>
#include <iosfwd>

// How long the stories must stay unchanged before their diagnostics go out.
inline constexpr std::chrono::milliseconds kDiagnosticsDelay{10};

// Runs the language server on two file descriptors (standard input and
// output) until "exit" or the end of the input; logs to log. Returns the exit
// status.
int RunLanguageServer(int input, int output, std::ostream& log);
