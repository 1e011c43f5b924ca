#include "platform/music_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/spawn_settings.h"

extern char** environ;

namespace {

// The program's end of the socket, where the program expects it.
constexpr int kProgramSocket = 3;

}  // namespace

std::string DescribeProgramEnd(int status) {
    if (WIFSIGNALED(status)) {
        return "it was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    return "it ended with exit status " + std::to_string(WEXITSTATUS(status));
}

std::unique_ptr<MusicProcess> MusicProcess::Start(const std::string& program, std::string& error) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    SpawnFileActions actions;
    SpawnAttributes attributes;
    // The program works in the root folder, so that nothing it loads can come
    // from a story's folder; it is sent absolute paths.
    actions.OpenDevNull(STDIN_FILENO, O_RDONLY);
    actions.OpenDevNull(STDOUT_FILENO, O_WRONLY);
    actions.Duplicate(ends[1], kProgramSocket);
    actions.CloseDescriptorsFrom(kProgramSocket + 1);
    int failure = actions.ChangeDirectory("/");
    if (failure == 0) {
        failure = attributes.DefaultSignals();
    }
    std::string path = program;
    std::string parent = std::to_string(getpid());
    char* const argv[] = {path.data(), parent.data(), nullptr};
    pid_t pid = 0;
    if (failure == 0 && path.find('\0') != std::string::npos) {
        failure = EINVAL;
    }
    if (failure == 0) {
        // posix_spawn, not posix_spawnp: the program is never looked up in PATH.
        failure = posix_spawn(&pid, path.c_str(), actions.Get(), attributes.Get(), argv, environ);
    }
    ::close(ends[1]);
    if (failure != 0) {
        ::close(ends[0]);
        error = std::strerror(failure);
        return nullptr;
    }
    return std::unique_ptr<MusicProcess>(new MusicProcess(pid, ends[0]));
}

MusicProcess::~MusicProcess() {
    Kill();
    Reap(std::chrono::milliseconds(0));
    ::close(socket_);
}

MusicProcess::Sent MusicProcess::Send(std::string_view bytes) {
    ssize_t sent = -1;
    do {
        sent = ::send(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(bytes.size())) {
        return Sent::Whole;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        return Sent::Gone;
    }
    // Part of a request would make the rest of the conversation garbage.
    return Sent::Full;
}

void MusicProcess::Kill() {
    // Until it is reaped, the process id is still the program's.
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
    }
}

int MusicProcess::Reap(std::chrono::milliseconds grace) {
    const auto end = std::chrono::steady_clock::now() + grace;
    while (!reaped_) {
        const bool patient = std::chrono::steady_clock::now() < end;
        if (!patient) {
            Kill();
        }
        const pid_t result = waitpid(pid_, &status_, patient ? WNOHANG : 0);
        if (result == pid_ || (result == -1 && errno != EINTR)) {
            reaped_ = true;
        } else if (result == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}
