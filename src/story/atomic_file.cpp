#include "story/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void CannotCreate(const std::string& path, int error) {
    throw std::runtime_error("Unable to create file \"" + path + "\": " + std::strerror(error));
}

// Makes the rename itself durable. A folder that cannot be synced still holds
// the complete file under one of its two names, so failures are ignored.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

void StoreFileAtomically(const std::string& path, std::string_view content) {
    struct stat existing {};
    const bool exists = stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        CannotCreate(path, EISDIR);
    }
    // A file that may not be written is not replaced either, though its
    // folder would allow the rename.
    if (exists && access(path.c_str(), W_OK) != 0) {
        CannotCreate(path, errno);
    }
    // One temporary name per file: a store cut short by a crash leaves at
    // most this one file, and the next store takes it over.
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        exists ? existing.st_mode & 07777 : 0666);
    if (fd < 0) {
        CannotCreate(path, errno);
    }
    const auto fail = [&](const std::string& message) {
        close(fd);
        std::remove(temporary.c_str());
        throw std::runtime_error(message);
    };
    const char* data = content.data();
    std::size_t remaining = content.size();
    while (remaining > 0) {
        const ssize_t written = write(fd, data, remaining);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail("Stream write error");
        }
        data += written;
        remaining -= static_cast<std::size_t>(written);
    }
    if (fsync(fd) != 0) {
        fail("Stream write error");
    }
    close(fd);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        CannotCreate(path, error);
    }
    SyncFolderOf(path);
}
