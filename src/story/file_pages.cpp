#include "story/file_pages.h"

#include <cerrno>

#include "story/file_io.h"

int ReadToEnd(int fd, std::size_t limit, HugePageBytes& bytes) {
    for (;;) {
        // Room is kept for one byte more than the file holds, so that the read
        // that finds its end needs no growth.
        if (bytes.Size() == bytes.Capacity()) {
            bytes.Reserve(bytes.Capacity() < kHugePageSize ? kHugePageSize : bytes.Capacity() * 2);
        }
        const ssize_t got =
            ReadSome(fd, bytes.Data() + bytes.Size(), bytes.Capacity() - bytes.Size());
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        if (bytes.Size() + static_cast<std::size_t>(got) >= limit) {
            return EFBIG;
        }
        bytes.SetSize(bytes.Size() + static_cast<std::size_t>(got));
    }
}

HugePageBytes ReadInHugePages(const OpenedFile& opened, const std::string& path,
                              std::size_t limit) {
    HugePageBytes bytes;
    bytes.Reserve(opened.size + 1);
    if (const int error = ReadToEnd(opened.file.Get(), limit, bytes); error != 0) {
        RaiseCannotOpen(path, error);
    }
    return bytes;
}
