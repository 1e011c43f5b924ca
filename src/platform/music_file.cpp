#include "platform/music_file.h"

#include <fcntl.h>
#include <sys/stat.h>

FileDescriptor OpenMusicFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return FileDescriptor();
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer before the type can be checked.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMusicSizeLimit) {
        return FileDescriptor();
    }
    return file;
}
