#include "platform/music_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenMusicFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return -1;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer before the type can be checked.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor == -1) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMusicSizeLimit) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
