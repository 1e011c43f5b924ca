/*
 * POSIX helpers for reading whole files under a size limit, writing fully and creating parent
 * folders. ReadWholeFile opens through OpenWholeFile, which checks the size from fstat, then
 * appends through ReadToEnd, which calls ReadSome chunk by chunk and checks the limit again as
 * bytes arrive. ReadSome retries after EINTR and polls when the descriptor is non-blocking.
 * FileDescriptor owns each opened descriptor and closes it on every exit path, including raised
 * errors.
 */
#include "story/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace {

// The folder part of path, its separator included.
std::string FolderPart(const std::string& path) {
    // "a/b/c.ini" gives "a/b/"; a name without a slash gives an empty string, which CreateFolderOf
    // treats as nothing to create.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

int FileDescriptor::Close() {
    // fd_ becomes -1 before close runs, so a later Close or the destructor returns 0 without
    // closing a second time.
    return fd_ >= 0 ? close(std::exchange(fd_, -1)) : 0;
}

void RaiseCannotOpen(const std::string& path, int error) {
    throw std::runtime_error("Unable to open file \"" + path + "\": " + std::strerror(error));
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<OpenedFile> OpenWholeFile(const std::string& path, std::size_t limit,
                                        FileEntry entry) {
    const bool itself = entry == FileEntry::RegularFileItself;
    FileDescriptor file(
        open(path.c_str(), O_RDONLY | O_CLOEXEC | (itself ? O_NOFOLLOW | O_NONBLOCK : 0)));
    // With RegularFileItself, these errors mean a link, no entry, or an entry that cannot be
    // opened as a file: the result is nothing, not an exception.
    if (!file.Valid() && itself &&
        (errno == ELOOP || errno == ENOENT || errno == ENXIO || errno == ENOTDIR)) {
        return std::nullopt;
    }
    if (!file.Valid()) {
        RaiseCannotOpen(path, errno);
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) {
        RaiseCannotOpen(path, errno);
    }
    // A pipe or device opened without blocking is turned away here, once fstat has given its type.
    if (itself && !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // A negative st_size counts as 0, and the limit is exclusive: with a limit of 100, a 100-byte
    // file raises EFBIG.
    const auto size = static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0));
    if (size >= limit) {
        RaiseCannotOpen(path, EFBIG);
    }
    return OpenedFile{std::move(file), static_cast<std::size_t>(size)};
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
                                         FileEntry entry) {
    const std::optional<OpenedFile> opened = OpenWholeFile(path, limit, entry);
    if (!opened) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(opened->size);
    if (const int error = ReadToEnd(opened->file.Get(), limit, bytes); error != 0) {
        RaiseCannotOpen(path, error);
    }
    return bytes;
}

ssize_t ReadSome(int fd, char* at, std::size_t room) {
    for (;;) {
        const ssize_t got = read(fd, at, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wanted{fd, POLLIN, 0};
            // The poll result is ignored; the loop simply tries read again.
            poll(&wanted, 1, -1);
            continue;
        }
        return got;
    }
}

int ReadToEnd(int fd, std::size_t limit, std::string& bytes) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ReadSome(fd, chunk, sizeof chunk);
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        // With a limit of 100, 60 bytes held and 40 more read, the sum reaches 100 and EFBIG is
        // returned before anything is appended.
        if (bytes.size() + static_cast<std::size_t>(got) >= limit) {
            return EFBIG;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

void CreateFolderOf(const std::string& path) {
    const std::string folder = FolderPart(path);
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return;
    }
    std::filesystem::create_directories(folder, error);
    // The directory is checked again because create_directories can succeed while a non-directory
    // still sits at that path.
    if (error || !std::filesystem::is_directory(folder)) {
        throw std::runtime_error("Could not create directory \"" + folder + "\"");
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 ends the loop as a failure instead of retrying the same write forever.
        if (wrote <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}
