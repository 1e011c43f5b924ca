/*
 * Checks the music request wire format. Requests built with EncodeMusicRequest are sent through a
 * socket pair and read back with MusicRequestReader, and what comes out is compared with what went
 * in. ReadAll is the shared path: a writer thread sends the bytes and closes its end, while the
 * calling thread collects requests until Next returns none. The parameterised suite puts a
 * malformed request between two good ones and expects only the first to come back.
 */
#include "platform/music_protocol.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "child_process/child_process.h"
#include "support/table_rows.h"

namespace {

// The requests the bytes hold, read as the music program reads them, up to
// the first that is none.
std::vector<MusicRequest> ReadAll(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // The bytes are written on their own thread so that a write larger than the socket's buffer
    // cannot block before the reader starts draining it.
    std::thread writer([&] {
        WriteAll(ends[1], bytes);
        // Closing the write end gives the reader end of input; without it Next would wait forever
        // after the last request.
        close(ends[1]);
    });
    MusicRequestReader reader(ends[0]);
    std::vector<MusicRequest> requests;
    while (std::optional<MusicRequest> request = reader.Next()) {
        requests.push_back(*request);
    }
    // The writer is joined before the read end is closed, so it never writes into a socket that is
    // already closed.
    writer.join();
    close(ends[0]);
    return requests;
}

TEST(MusicProtocolTest, RequestsArriveAsSentWhateverThePathHolds) {
    // The rows cover a path with a blank, a newline and quotes, a path exactly kMusicPathLimit
    // bytes long and an empty path, so the encoding must carry any byte up to the limit.
    const std::vector<MusicRequest> sent = {
        {MusicRequestKind::Stop, {}},
        {MusicRequestKind::Close, {}},
        {MusicRequestKind::Open, "/story/music/a b\n\"c\".wav"},
        {MusicRequestKind::Play, {}},
        {MusicRequestKind::Open, std::string(kMusicPathLimit, 'x')},
        {MusicRequestKind::Open, ""},
        {MusicRequestKind::Pause, {}},
        {MusicRequestKind::Resume, {}},
        {MusicRequestKind::Query, {}},
    };
    std::string bytes;
    for (const MusicRequest& request : sent) {
        // Every request goes into one stream, so the reader has to find the boundaries between
        // requests itself.
        bytes += EncodeMusicRequest(request);
    }
    const std::vector<MusicRequest> read = ReadAll(bytes);
    ASSERT_EQ(read.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(read[i].kind, sent[i].kind) << i;
        EXPECT_EQ(read[i].path, sent[i].path) << i;
    }
}

// The bytes go between a good "play" and a good "stop" request; the name only labels the row.
struct BrokenCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.bytes);
}

class BrokenRequestTest : public testing::TestWithParam<BrokenCase> {};

// After one good request, anything that is not a request ends the
// conversation without reading further.
TEST_P(BrokenRequestTest, EndsTheConversation) {
    // The trailing "stop\n" is a valid request, so its absence shows that reading stopped at the
    // broken bytes and did not skip past them.
    const std::vector<MusicRequest> read = ReadAll("play\n" + GetParam().bytes + "stop\n");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].kind, MusicRequestKind::Play);
}

// Rows that state a length are followed by that many bytes, so only the header line is at fault.
INSTANTIATE_TEST_SUITE_P(
    Requests, BrokenRequestTest,
    testing::Values(BrokenCase{"unknown word", "rewind\n"}, BrokenCase{"capitals", "PLAY\n"},
                    BrokenCase{"word with a blank after it", "play \n"},
                    BrokenCase{"open without a length", "open\n"},
                    BrokenCase{"open with a blank only", "open \n"},
                    BrokenCase{"negative length", "open -1\n"},
                    BrokenCase{"plus sign", "open +1\nx"},
                    BrokenCase{"length over the limit", "open 4097\n" + std::string(4097, 'x')},
                    BrokenCase{"length with trailing text", "open 1x\nx"},
                    BrokenCase{"huge length", "open 99999999999999999999999\n"},
                    BrokenCase{"line without its end", std::string(100, 'p')},
                    BrokenCase{"empty line", "\n"},
                    BrokenCase{"NUL in the word", std::string("pl\0y\n", 5)}),
    RowNamed());

// The header promises 10 path bytes but the stream ends after 3, so nothing is returned, not even
// a shortened path.
TEST(MusicProtocolTest, APathCutShortByTheEndIsNoRequest) {
    EXPECT_TRUE(ReadAll("open 10\nabc").empty());
}

}  // namespace
