/*
 * Forks the process with a pipe, giving the child the write end and a callback to run before
 * _exit, while the parent keeps the read end and the pid. Finish drains the pipe until every copy
 * of the write end is closed, then reaps the child and clears both handles, leaving the destructor
 * nothing to do. An unfinished ChildProcess is sent SIGKILL and reaped in its destructor.
 * RunInChild chains Start and Finish, so the string the work returns becomes the report.
 */
#include "child_process/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // A read interrupted by a signal (EINTR) is retried; end of file or any other error
        // returns the bytes gathered so far.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return bytes;
        }
    }
}

int WaitFor(pid_t pid) {
    int status = 0;
    // Retries after EINTR; on any other failure the status is returned as it stands.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

bool ChildOutcome::ExitedWithZero() const {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ChildOutcome::DescribeStatus() const {
    if (WIFSIGNALED(status)) {
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

ChildProcess ChildProcess::Start(const std::function<void(int reportFd)>& body) {
    int ends[2];
    if (pipe(ends) != 0) {
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    // What the parent has buffered must not be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(error));
    }
    if (pid == 0) {
        close(ends[0]);
        int status = 0;
        try {
            body(ends[1]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "child: %s\n", error.what());
            status = 1;
        }
        // _exit skips atexit handlers and stdio flushing in the child, so nothing the parent set
        // up is run or flushed a second time.
        _exit(status);
    }
    // The parent drops its copy of the write end so that reading in Finish reaches end of file
    // once the child closes its copy.
    close(ends[1]);
    return ChildProcess(pid, ends[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), readFd_(std::exchange(other.readFd_, -1)) {}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        WaitFor(pid_);
    }
    if (readFd_ >= 0) {
        close(readFd_);
    }
}

void ChildProcess::Kill(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

bool ChildProcess::HasEnded() const {
    if (pid_ <= 0) {
        return true;
    }
    siginfo_t info{};
    // WNOWAIT leaves the child waitable so Finish can still reap it; with WNOHANG si_pid stays 0
    // while it runs, and a failing waitid also counts as ended.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

ChildOutcome ChildProcess::Finish() {
    ChildOutcome outcome;
    if (readFd_ >= 0) {
        outcome.report = ReadAll(readFd_);
        // The pipe is drained before waiting, because a child whose report fills the pipe would
        // block on write and never exit.
        close(std::exchange(readFd_, -1));
    }
    if (pid_ > 0) {
        outcome.status = WaitFor(std::exchange(pid_, -1));
    }
    return outcome;
}

ChildOutcome RunInChild(const std::function<std::string()>& work) {
    return ChildProcess::Start([&](int reportFd) {
               if (!WriteAll(reportFd, work())) {
                   throw std::runtime_error("cannot report to the parent");
               }
           })
        .Finish();
}
