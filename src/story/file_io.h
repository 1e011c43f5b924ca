#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

// An open file descriptor, closed when it goes.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // The result of close(2), or 0 when there was nothing to close.
    int Close();
    // Hands the descriptor on without closing it.
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Raises "Unable to open file ..." for path with the system's reason error.
[[noreturn]] void RaiseCannotOpen(const std::string& path, int error);

// Whether path names a regular file, following links.
bool IsRegularFile(const std::string& path);

enum class FileEntry {
    AnyFile,
    // Only a regular file that is the entry itself: no link, pipe, device or
    // folder.
    RegularFileItself,
};

// The file at path opened for reading, with the size it has; the rules and
// refusals are ReadWholeFile's, and nothing where it would give nothing.
struct OpenedFile {
    FileDescriptor file;
    std::size_t size = 0;
};
std::optional<OpenedFile> OpenWholeFile(const std::string& path, std::size_t limit,
                                        FileEntry entry);

// The bytes of the file at path, refused as too large once they would reach
// limit: from the file's size before anything is read, and again while
// reading, for a file that grows meanwhile. With RegularFileItself a link, a
// pipe, a device or a folder at path (or no entry) gives nothing: the entry is
// opened without following a link and without waiting on a pipe or device.
// Raises "Unable to open file ..." with the system's reason.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
                                         FileEntry entry);

// One read of at most room bytes into at, going on after interruptions and
// waiting when fd was left non-blocking: the count read, 0 at the end, or -1
// with errno telling why.
ssize_t ReadSome(int fd, char* at, std::size_t room);

// Appends what fd gives, up to its end, to bytes: waiting for more when fd was
// left non-blocking, and stopping once bytes would reach limit. Returns 0, or
// the reason it stopped short as an errno value (EFBIG at the limit).
int ReadToEnd(int fd, std::size_t limit, std::string& bytes);

// Writes all of bytes to fd, going on after interruptions. False when the
// system wrote nothing or failed, errno telling why.
bool WriteAll(int fd, std::string_view bytes);

// Creates the folders of path's folder part unless it names one already.
// Raises "Could not create directory ...".
void CreateFolderOf(const std::string& path);
