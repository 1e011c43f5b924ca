#include "story/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "story/file_io.h"

namespace {

constexpr std::string_view kTemporaryTag = ".tmp-";
constexpr std::size_t kRandomDigits = 8;

[[noreturn]] void CannotCreate(const std::string& path, int error) {
    throw std::runtime_error("Unable to create file \"" + path + "\": " + std::strerror(error));
}

struct SplitPath {
    std::string folder;
    std::string name;
};

SplitPath Split(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A folder that may be listed, locked and synced; or, when it may not be
// read, one that still serves as the base of the *at calls.
FileDescriptor OpenFolder(const std::string& folder) {
    const int readable = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) {
        return FileDescriptor(readable);
    }
    return FileDescriptor(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Never waits: a folder locked by another process (another player saving, or
// anything else that holds the lock) only means no clean-up this time.
bool TryLock(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// <name>.tmp-XXXXXXXX of a store cut short.
bool IsTemporaryName(std::string_view entry, std::string_view name) {
    if (entry.size() <= name.size() || entry.substr(0, name.size()) != name) {
        return false;
    }
    const std::string_view tail = entry.substr(name.size());
    if (tail.size() != kTemporaryTag.size() + kRandomDigits ||
        tail.substr(0, kTemporaryTag.size()) != kTemporaryTag) {
        return false;
    }
    for (const char c : tail.substr(kTemporaryTag.size())) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Removes the regular file at entry unless a store still writes it: each
// holds a lock on its own file, and this one holds that lock while it
// removes the file, so that no store takes it up meanwhile.
void RemoveIfLeftover(int folder, const char* entry) {
    const FileDescriptor file(
        openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Valid() && fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        TryLock(file.Get())) {
        unlinkat(folder, entry, 0);
    }
}

// Removes the regular files among the temporary names of earlier stores; a
// link, a folder or anything else at such a name stays as it is, and so does
// the file of a store still running in another process.
void RemoveLeftovers(int folder, const std::string& name) {
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    DIR* entries = fdopendir(listed);
    if (entries == nullptr) {
        close(listed);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (IsTemporaryName(entry->d_name, name)) {
            RemoveIfLeftover(folder, entry->d_name);
        }
    }
    closedir(entries);
}

std::string RandomDigits() {
    unsigned char random[kRandomDigits / 2] = {};
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's randomness the clock and the process still
        // differ between two stores; a name taken is tried again anyway.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const auto mixed = static_cast<unsigned long>(now.tv_nsec) ^
                           (static_cast<unsigned long>(getpid()) << 16) ^
                           static_cast<unsigned long>(now.tv_sec);
        std::memcpy(random, &mixed, sizeof random);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    for (const unsigned char byte : random) {
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0x0F];
    }
    return digits;
}

// A new, empty file of a temporary name in folder, locked as this store's
// own until it is closed. O_EXCL with O_NOFOLLOW refuses any entry already at
// the name, a link included; another name is then tried, as it is when
// another store's clean-up took the file before it was locked.
FileDescriptor CreateTemporary(int folder, const std::string& path, const std::string& name,
                               std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + std::string(kTemporaryTag) + RandomDigits();
        FileDescriptor file(openat(folder, temporary.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.Valid() && errno != EEXIST) {
            CannotCreate(path, errno);
        }
        struct stat status {};
        if (file.Valid() && TryLock(file.Get()) && fstat(file.Get(), &status) == 0 &&
            status.st_nlink > 0) {
            return file;
        }
    }
    CannotCreate(path, EEXIST);
}

}  // namespace

void StoreFileAtomically(const std::string& path, std::string_view content) {
    struct stat existing {};
    const bool present = lstat(path.c_str(), &existing) == 0;
    if (present && S_ISDIR(existing.st_mode)) {
        CannotCreate(path, EISDIR);
    }
    // A link, a pipe or a device at the name is replaced itself by a new
    // file: what it points to is neither written nor asked for its bits.
    const bool exists = present && S_ISREG(existing.st_mode);
    // A file that may not be written is not replaced either, though its
    // folder would allow the rename.
    if (exists && access(path.c_str(), W_OK) != 0) {
        CannotCreate(path, errno);
    }
    const SplitPath where = Split(path);
    if (where.name.empty()) {
        CannotCreate(path, EISDIR);
    }
    FileDescriptor folder = OpenFolder(where.folder);
    if (!folder.Valid()) {
        CannotCreate(path, errno);
    }
    // One store at a time takes away what others left.
    if (TryLock(folder.Get())) {
        RemoveLeftovers(folder.Get(), where.name);
    }
    std::string temporary;
    FileDescriptor file = CreateTemporary(folder.Get(), path, where.name, temporary);
    const auto fail = [&](const std::string& message) {
        file.Close();
        unlinkat(folder.Get(), temporary.c_str(), 0);
        throw std::runtime_error(message);
    };
    // Keeps the file's lock beyond its checked close, until it has its name.
    const FileDescriptor lockHeld(dup(file.Get()));
    if (!lockHeld.Valid()) {
        fail("Unable to create file \"" + path + "\": " + std::strerror(errno));
    }
    // The old file's permission bits, set apart from the umask; a first store
    // gets those the umask leaves.
    if (exists && fchmod(file.Get(), existing.st_mode & 0777) != 0) {
        fail("Unable to create file \"" + path + "\": " + std::strerror(errno));
    }
    if (!WriteAll(file.Get(), content) || fsync(file.Get()) != 0 || file.Close() != 0) {
        fail("Stream write error");
    }
    if (renameat(folder.Get(), temporary.c_str(), folder.Get(), where.name.c_str()) != 0) {
        fail("Unable to create file \"" + path + "\": " + std::strerror(errno));
    }
    // Makes the rename itself durable. A folder that cannot be synced still
    // holds the complete file under one of its two names.
    fsync(folder.Get());
}
