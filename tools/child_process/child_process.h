#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "story/file_io.h"

// A forked copy of this process with a pipe back to its parent, for tests,
// stress and benchmark programs that run work apart: to survive a kill, to
// take on limits or another user, or to measure a fresh heap. Links neither
// the test framework nor Qt.

struct ChildOutcome {
    int status = 0;      // as waitpid gives it
    std::string report;  // every byte the child wrote to its end of the pipe

    bool ExitedWithZero() const;
    std::string DescribeStatus() const;  // "exit status N" or "killed by signal ..."
};

class ChildProcess {
  public:
    // Forks; the child runs body with the writing end of the pipe and then
    // ends with _exit(0), or with _exit(1) when body raises (its message
    // goes to stderr).
    static ChildProcess Start(const std::function<void(int reportFd)>& body);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child not finished is killed and waited for.
    ~ChildProcess();

    pid_t Pid() const { return pid_; }
    void Kill(int signal) const;
    // Whether the child has ended, without waiting for it.
    bool HasEnded() const;
    // Reads the pipe until the child's end closes, then waits for the child.
    ChildOutcome Finish();

  private:
    ChildProcess(pid_t pid, int readFd) : pid_(pid), readFd_(readFd) {}

    pid_t pid_ = -1;
    int readFd_ = -1;
};

// Runs work in a child and returns what it returned as the report.
ChildOutcome RunInChild(const std::function<std::string()>& work);
