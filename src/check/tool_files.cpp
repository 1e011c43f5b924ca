/*
 * Reads and writes the files the tools use besides the story, and turns every failure into a
 * std::runtime_error whose message starts with the file's name. Reading opens without waiting and
 * checks the open descriptor itself, so the file whose type and size are checked is the one that
 * is read. Writing creates or truncates the file and loops until every byte is written.
 */
#include "check/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "story/file_io.h"
#include "story/huge_pages.h"
#include "story/ini_document.h"

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw std::runtime_error(ToolInputName(path) + ": " + reason);
}

// ReadToEnd returns 0 on success, else an error number; it is given the same limit, so standard
// input and a file that grew after fstat are bounded too.
std::string ReadUpToLimit(int fd, const std::string& path, std::string bytes) {
    if (const int error = ReadToEnd(fd, kIniSizeLimit, bytes); error != 0) {
        Fail(path, std::strerror(error));
    }
    return bytes;
}

}  // namespace

std::string ToolInputName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

std::string ReadToolInput(const std::string& path) {
    if (path == "-") {
        return ReadUpToLimit(STDIN_FILENO, path, {});
    }
    // O_NONBLOCK keeps opening a pipe from waiting for a writer; the type check below then refuses
    // it.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) {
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
    // The comparison is >=, so a file exactly at the limit is refused as well.
    if (static_cast<std::uintmax_t>(status.st_size) >= kIniSizeLimit) {
        Fail(path, std::strerror(EFBIG));
    }
    std::string bytes;
    // Reserving the size that fstat reports lets the read fill the string without growing it while
    // that size holds.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    // A large input, an earlier version of a story say, then costs a few page
    // faults instead of one for every 4 KiB.
    AdviseHugePages(bytes.data(), bytes.capacity());
    return ReadUpToLimit(file.Get(), path, std::move(bytes));
}

void WriteToolOutput(const std::string& path, const std::string& bytes) {
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        Fail(path, std::strerror(errno));
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(file.Get(), bytes.data() + done, bytes.size() - done);
        // A write cut short by a signal is retried, and a partial write only moves done forward.
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            Fail(path, std::strerror(errno));
        }
        done += static_cast<std::size_t>(put);
    }
    // A failing close is reported too, since a write error can first show there.
    if (file.Close() != 0) {
        Fail(path, std::strerror(errno));
    }
}
