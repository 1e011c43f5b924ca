#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/music_protocol.h"

// A thread of the player that runs the music program and talks to it, so
// that no caller ever waits for the program. It starts the program at the
// first open (or when asked), sends it the requests in the order they were
// queued, and reads its answers. A program that ends unasked, that is not
// ready within a start limit, or that owes an answer for longer than the
// answer limit (a decoder that never returns), is ended and reported in one
// line: the request it was working on and the rest
// of that music are lost, and the requests from the next open on go to a
// fresh program. Requests while no program runs are dropped.
class MusicSupervisor {
  public:
    using Clock = std::chrono::steady_clock;
    using Report = std::function<void(const std::string& line)>;

    MusicSupervisor(std::string program, Report report, std::chrono::milliseconds answerLimit);
    // Ends the program; waits a bounded time for the thread.
    ~MusicSupervisor();
    MusicSupervisor(const MusicSupervisor&) = delete;
    MusicSupervisor& operator=(const MusicSupervisor&) = delete;

    // Queues the request without waiting; returns its number, counted from 1.
    std::uint64_t Queue(MusicRequest request);
    // Starts the program now if none runs.
    void StartProgram();

    // What became of a request: the program's answer, or nothing when the
    // request was dropped or lost.
    struct Outcome {
        std::optional<std::string> answer;
        Clock::time_point at;
    };
    // For tests and measurements, which may wait: what became of request
    // `number`, once it and all before it are settled, at most `limit`.
    std::optional<Outcome> WaitFor(std::uint64_t number, std::chrono::milliseconds limit);
    // The number of the last request queued, 0 before the first.
    std::uint64_t LastQueued() const;
    // The running program's process id, or 0.
    pid_t ProgramId() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};
