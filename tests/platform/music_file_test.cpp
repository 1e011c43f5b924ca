/*
 * Tests OpenMusicFile, which the first test shows to succeed only for a regular file, reached
 * directly or through a link, of at most kMusicSizeLimit bytes. Opens reduces the result to
 * Valid(). The first test builds one path of each kind in a TempFolder. The second checks that a
 * named pipe is refused without the open waiting for a writer.
 */
#include "platform/music_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

bool Opens(const std::string& path) {
    return OpenMusicFile(path).Valid();
}

TEST(MusicFileTest, OnlyRegularFilesWithinTheSizeLimitOpen) {
    TempFolder folder;
    const fs::path music = folder.Write("music/tune.wav", "RIFF");
    fs::create_directory(folder.Path() / "album.ogg");
    fs::create_symlink(music, folder.Path() / "link.wav");
    fs::create_symlink("/dev/zero", folder.Path() / "zero.mid");
    fs::create_symlink(folder.Path() / "none", folder.Path() / "dangling.wav");
    // Sparse: the sizes are there, the bytes are not.
    const fs::path atLimit = folder.Write("at-limit.mod", "M");
    const fs::path overLimit = folder.Write("over-limit.mod", "M");
    const fs::path huge = folder.Write("huge.mid", "MThd");
    // A file of exactly kMusicSizeLimit bytes must open, while one byte more is refused.
    fs::resize_file(atLimit, kMusicSizeLimit);
    fs::resize_file(overLimit, kMusicSizeLimit + 1);
    // 2 << 30 makes the file 2 GiB long.
    fs::resize_file(huge, std::uintmax_t{2} << 30);

    EXPECT_TRUE(Opens(music.string()));
    EXPECT_TRUE(Opens((folder.Path() / "link.wav").string())) << "links are followed";
    EXPECT_TRUE(Opens(atLimit.string()));
    EXPECT_FALSE(Opens(overLimit.string()));
    EXPECT_FALSE(Opens(huge.string()));
    EXPECT_FALSE(Opens((folder.Path() / "album.ogg").string()));
    EXPECT_FALSE(Opens((folder.Path() / "zero.mid").string()));
    EXPECT_FALSE(Opens((folder.Path() / "dangling.wav").string()));
    EXPECT_FALSE(Opens((folder.Path() / "missing.wav").string()));
    EXPECT_FALSE(Opens(""));
    // The length 19 keeps the embedded NUL and ".mid" in the string passed in.
    EXPECT_FALSE(Opens(std::string("music/tune.wav\0.mid", 19)));
}

// Opening a named pipe for reading waits for a writer, unless it is opened
// without waiting; a helper stands by as that writer, so that a wait fails
// here instead of hanging.
TEST(MusicFileTest, ANamedPipeIsRefusedWithoutWaiting) {
    TempFolder folder;
    const std::string pipe = (folder.Path() / "pipe.ogg").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // A write-only open with O_NONBLOCK on a FIFO succeeds only while some reader has it open, so
    // writerNeeded records whether OpenMusicFile kept the pipe open for reading.
    std::atomic<bool> done = false;
    std::atomic<bool> writerNeeded = false;
    std::thread writer([&] {
        while (!done) {
            const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (descriptor >= 0) {
                writerNeeded = true;
                ::close(descriptor);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_FALSE(Opens(pipe));
    done = true;
    writer.join();
    // The helper loops every 20 ms until the call returns, so a reader that held the pipe open
    // would have been seen.
    EXPECT_FALSE(writerNeeded) << "the open waited for someone to write into the pipe";
}

}  // namespace
