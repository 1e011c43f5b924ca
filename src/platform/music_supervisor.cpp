#include "platform/music_supervisor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/music_process.h"

namespace {

struct Numbered {
    std::uint64_t number;
    MusicRequest request;
};

// Answers are single words; anything longer is cut.
constexpr std::size_t kAnswerLimit = 64;
// How long the destructor waits for the thread; a killed program is gone
// within milliseconds unless the kernel holds it in a file system's wait.
constexpr std::chrono::seconds kEndWait{1};
// How long a program whose socket closed may take to end before it is
// killed.
constexpr std::chrono::milliseconds kExitGrace{1000};
// How long a program may take to load its libraries and open the audio
// device (a sound server started on demand takes a second or two).
constexpr std::chrono::seconds kStartLimit{15};

}  // namespace

struct MusicSupervisor::Shared {
    Shared(std::string program, Report report, std::chrono::milliseconds answerLimit)
        : program(std::move(program)),
          answerLimit(answerLimit),
          wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          report(std::move(report)) {}
    ~Shared() {
        if (wake != -1) {
            ::close(wake);
        }
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake, &one, sizeof one);
    }

    const std::string program;
    const std::chrono::milliseconds answerLimit;
    const int wake;

    mutable std::mutex mutex;
    std::condition_variable settledChanged;
    // All below guarded by mutex.
    Report report;
    std::deque<Numbered> queue;
    std::uint64_t lastQueued = 0;
    std::uint64_t lastSettled = 0;
    Outcome lastOutcome;
    bool startWanted = false;
    bool stopWanted = false;
    bool stopped = false;
    pid_t programId = 0;
};

namespace {

// The thread's own state: the program and what it owes.
class Supervision {
  public:
    explicit Supervision(MusicSupervisor::Shared& shared) : shared_(shared) {}

    void Run() {
        for (;;) {
            std::deque<Numbered> work;
            bool start = false;
            {
                const std::lock_guard<std::mutex> lock(shared_.mutex);
                if (shared_.stopWanted) {
                    break;
                }
                work.swap(shared_.queue);
                start = std::exchange(shared_.startWanted, false);
            }
            if (start) {
                EnsureProgram();
            }
            while (!work.empty()) {
                Numbered next = std::move(work.front());
                work.pop_front();
                Send(std::move(next));
            }
            Wait();
        }
        program_.reset();
        for (const Sent& lost : owed_) {
            Settle(lost.request.number, std::nullopt);
        }
        const std::lock_guard<std::mutex> lock(shared_.mutex);
        for (const Numbered& dropped : shared_.queue) {
            SettleLocked(dropped.number, std::nullopt);
        }
        shared_.programId = 0;
        shared_.stopped = true;
        shared_.settledChanged.notify_all();
    }

  private:
    struct Sent {
        Numbered request;
        MusicSupervisor::Clock::time_point at;
    };

    void Say(const std::string& line) {
        MusicSupervisor::Report report;
        {
            const std::lock_guard<std::mutex> lock(shared_.mutex);
            report = shared_.report;
        }
        if (report) {
            report(line);
        }
    }

    void SettleLocked(std::uint64_t number, std::optional<std::string> answer) {
        shared_.lastSettled = std::max(shared_.lastSettled, number);
        shared_.lastOutcome = {std::move(answer), MusicSupervisor::Clock::now()};
    }

    void Settle(std::uint64_t number, std::optional<std::string> answer) {
        const std::lock_guard<std::mutex> lock(shared_.mutex);
        SettleLocked(number, std::move(answer));
        shared_.settledChanged.notify_all();
    }

    void EnsureProgram() {
        if (program_ || startFailed_) {
            return;
        }
        std::string error;
        program_ = MusicProcess::Start(shared_.program, error);
        startedAt_ = MusicSupervisor::Clock::now();
        readyAt_.reset();
        if (!program_) {
            // Said once: every later music would say the same.
            startFailed_ = true;
            Say("no music: cannot start " + shared_.program + ": " + error);
            return;
        }
        const std::lock_guard<std::mutex> lock(shared_.mutex);
        shared_.programId = program_->Pid();
    }

    void Send(Numbered request) {
        if (request.request.kind == MusicRequestKind::Open) {
            EnsureProgram();
        }
        if (!program_) {
            Settle(request.number, std::nullopt);
            return;
        }
        const MusicProcess::Sent sent = program_->Send(EncodeMusicRequest(request.request));
        owed_.push_back({std::move(request), MusicSupervisor::Clock::now()});
        if (sent == MusicProcess::Sent::Full) {
            program_->Kill();
            End("the music program does not read what it is sent");
        }
        // A program that has gone is noticed when its socket closes.
    }

    // When the program counts as hung: at the start limit until it is
    // ready, then at the answer limit of the oldest request owed, counted
    // from when the program was ready to read it.
    std::optional<MusicSupervisor::Clock::time_point> Deadline() const {
        if (!program_) {
            return std::nullopt;
        }
        if (!readyAt_) {
            return startedAt_ + kStartLimit;
        }
        if (owed_.empty()) {
            return std::nullopt;
        }
        return std::max(owed_.front().at, *readyAt_) + shared_.answerLimit;
    }

    // Waits for answers, new requests or the deadline.
    void Wait() {
        pollfd watched[2] = {{shared_.wake, POLLIN, 0}, {-1, POLLIN, 0}};
        int timeout = -1;
        if (program_) {
            watched[1].fd = program_->Socket();
        }
        if (const auto deadline = Deadline()) {
            const auto left = *deadline - MusicSupervisor::Clock::now();
            timeout = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        const int ready = ::poll(watched, 2, timeout);
        if (ready < 0) {
            return;
        }
        if (watched[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t ignored = ::read(shared_.wake, &count, sizeof count);
        }
        if (program_ && watched[1].revents != 0) {
            ReadAnswers();
        }
        const auto deadline = Deadline();
        if (deadline && MusicSupervisor::Clock::now() >= *deadline) {
            program_->Kill();
            End(readyAt_ ? "the music program did not answer for " +
                               std::to_string(shared_.answerLimit.count()) + " ms"
                         : "the music program did not start within " +
                               std::to_string(kStartLimit.count()) + " s");
        }
    }

    void ReadAnswers() {
        char bytes[512];
        ssize_t count = -1;
        do {
            count = ::recv(program_->Socket(), bytes, sizeof bytes, MSG_DONTWAIT);
        } while (count < 0 && errno == EINTR);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (count <= 0) {
            End({});
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (bytes[i] != '\n') {
                if (answer_.size() < kAnswerLimit) {
                    answer_ += bytes[i];
                }
                continue;
            }
            if (!readyAt_ && answer_ == kProgramReady) {
                readyAt_ = MusicSupervisor::Clock::now();
            } else if (!owed_.empty()) {
                Settle(owed_.front().request.number, std::move(answer_));
                owed_.pop_front();
            }
            answer_.clear();
        }
    }

    // The program has ended or is being ended, for `reason` (empty: it ended
    // by itself, and its status says how).
    void End(const std::string& reason) {
        const int status = program_->Reap(kExitGrace);
        program_.reset();
        answer_.clear();
        {
            const std::lock_guard<std::mutex> lock(shared_.mutex);
            shared_.programId = 0;
        }
        Say("the music stopped: " + (reason.empty() ? DescribeProgramEnd(status) : reason));
        // The first request owed is the one the program died on: it and the
        // rest of its music are lost; from the next open on, the requests go
        // to a fresh program, ahead of anything queued since.
        std::deque<Sent> owed = std::move(owed_);
        owed_.clear();
        const auto nextOpen = std::find_if(
            owed.begin() + (owed.empty() ? 0 : 1), owed.end(),
            [](const Sent& sent) { return sent.request.request.kind == MusicRequestKind::Open; });
        for (auto lost = owed.begin(); lost != nextOpen; ++lost) {
            Settle(lost->request.number, std::nullopt);
        }
        const std::lock_guard<std::mutex> lock(shared_.mutex);
        for (auto again = owed.rbegin(); again.base() != nextOpen; ++again) {
            shared_.queue.push_front(std::move(again->request));
        }
    }

    MusicSupervisor::Shared& shared_;
    std::unique_ptr<MusicProcess> program_;
    MusicSupervisor::Clock::time_point startedAt_;
    std::optional<MusicSupervisor::Clock::time_point> readyAt_;
    std::deque<Sent> owed_;
    std::string answer_;
    bool startFailed_ = false;
};

}  // namespace

MusicSupervisor::MusicSupervisor(std::string program, Report report,
                                 std::chrono::milliseconds answerLimit)
    : shared_(std::make_shared<Shared>(std::move(program), std::move(report), answerLimit)) {
    // The thread keeps what it uses alive, should it outlive the supervisor.
    std::thread([shared = shared_] { Supervision(*shared).Run(); }).detach();
}

MusicSupervisor::~MusicSupervisor() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopWanted = true;
    shared_->Wake();
    shared_->settledChanged.wait_for(lock, kEndWait, [this] { return shared_->stopped; });
    // A thread still waiting for its program says nothing more.
    shared_->report = nullptr;
}

std::uint64_t MusicSupervisor::Queue(MusicRequest request) {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    const std::uint64_t number = ++shared_->lastQueued;
    shared_->queue.push_back({number, std::move(request)});
    shared_->Wake();
    return number;
}

void MusicSupervisor::StartProgram() {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->startWanted = true;
    shared_->Wake();
}

std::optional<MusicSupervisor::Outcome> MusicSupervisor::WaitFor(std::uint64_t number,
                                                                 std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (!shared_->settledChanged.wait_for(lock, limit,
                                          [&] { return shared_->lastSettled >= number; })) {
        return std::nullopt;
    }
    return shared_->lastOutcome;
}

std::uint64_t MusicSupervisor::LastQueued() const {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->lastQueued;
}

pid_t MusicSupervisor::ProgramId() const {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->programId;
}
