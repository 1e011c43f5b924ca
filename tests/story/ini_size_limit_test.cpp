#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "child_process/child_process.h"
#include "story/ini_document.h"
#include "story/text_encoding.h"
#include "support/temp_folder.h"

namespace {

constexpr off_t kThreeGiB = off_t{3} << 30;
// The smallest file refused: far beyond any story, and still far below what a
// stranger's file could cost the reader.
constexpr off_t kLimit = off_t{256} << 20;

// A file of that size holding only its first bytes, the rest a hole that
// takes no room on the disk.
void WriteSparse(const std::string& path, const std::string& head, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Opening in a fresh child, so that its peak memory is the open's own: the
// refusal's message, then how far the peak grew, in MiB.
std::pair<std::string, long> OpenInChild(const std::string& path) {
    const ChildOutcome outcome = RunInChild([&] {
        const long before = PeakKiB();
        std::string message = "no error";
        try {
            IniDocument::Open(path);
        } catch (const std::exception& error) {
            message = error.what();
        }
        return std::to_string((PeakKiB() - before) / 1024) + " " + message;
    });
    EXPECT_TRUE(outcome.ExitedWithZero()) << outcome.DescribeStatus();
    const std::size_t blank = outcome.report.find(' ');
    return {outcome.report.substr(blank + 1), std::stol(outcome.report.substr(0, blank))};
}

TEST(IniSizeLimitTest, HugeSparseFileIsRefusedBeforeItIsRead) {
    TempFolder folder;
    for (const off_t size : {kThreeGiB, kLimit}) {
        for (const std::string& head :
             {std::string("[dialog0]\r\n"), std::string("\xFF\xFE[\0", 4)}) {
            const std::string path = (folder.Path() / "game.ini").string();
            WriteSparse(path, head, size);
            const auto [message, grownMiB] = OpenInChild(path);
            EXPECT_EQ(message, "Unable to open file \"" + path + "\": File too large") << size;
            EXPECT_LT(grownMiB, 64) << "the file was read into memory";
        }
    }
}

TEST(IniSizeLimitTest, DecodedSizeIsKnownBeforeDecoding) {
    const std::string inputs[] = {
        "",
        "plain \xFF bytes",
        "\xEF\xBB\xBF[s]",
        EncodeText("[s]\r\nk=\xD0\xB8\xE2\x82\xAC\xF0\x9F\x98\x80\r\n",
                   TextEncoding::Utf16LittleEndian),
        EncodeText("k=\xF0\x9F\x98\x80", TextEncoding::Utf16BigEndian),
        std::string("\xFF\xFE\x00\xD8x", 5),  // an unpaired surrogate, then an odd byte
    };
    for (const std::string& bytes : inputs) {
        EXPECT_EQ(DecodedSize(bytes), DecodeText(bytes).utf8.size()) << bytes.size() << " bytes";
    }
}

}  // namespace
