#include "check/tool_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "story/ini_document.h"

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw std::runtime_error(ToolInputName(path) + ": " + reason);
}

// Closes the descriptor when it goes.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Get() const { return fd_; }
    // The result of close(2).
    int Close() {
        const int result = close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// Standard input may have been left non-blocking by whoever started us: it
// is waited on, not taken as broken.
void WaitForInput(int fd) {
    pollfd wanted{fd, POLLIN, 0};
    while (poll(&wanted, 1, -1) < 0 && errno == EINTR) {
    }
}

std::string ReadUpToLimit(int fd, const std::string& path, std::string bytes) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            WaitForInput(fd);
            continue;
        }
        if (got < 0) {
            Fail(path, std::strerror(errno));
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(got) >= kIniSizeLimit) {
            Fail(path, std::strerror(EFBIG));
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string ToolInputName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

std::string ReadToolInput(const std::string& path) {
    if (path == "-") {
        return ReadUpToLimit(STDIN_FILENO, path, {});
    }
    OpenFile file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        Fail(path, std::strerror(errno));
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) {
        Fail(path, std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        Fail(path, std::strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        Fail(path, "not a regular file");
    }
    if (static_cast<std::uintmax_t>(status.st_size) >= kIniSizeLimit) {
        Fail(path, std::strerror(EFBIG));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    return ReadUpToLimit(file.Get(), path, std::move(bytes));
}

void WriteToolOutput(const std::string& path, const std::string& bytes) {
    OpenFile file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        Fail(path, std::strerror(errno));
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            Fail(path, std::strerror(errno));
        }
        done += static_cast<std::size_t>(put);
    }
    if (file.Close() != 0) {
        Fail(path, std::strerror(errno));
    }
}
