/*
 * Checks how MessageReader splits a byte stream into message bodies: chunks are fed in order and,
 * after each one, every item the reader yields is collected. Each table row lists its chunks and
 * the expected items, with "!header" and "!large" marking rejected messages. The rows cover
 * headers split across chunks, field names in any letter case, bare line feeds, bad or missing
 * lengths, an oversized body and an endless header. A separate test checks that FramedMessage
 * output reads back unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/lsp/message_framing.h"
#include "support/table_rows.h"

namespace {

struct FramingCase {
    const char* name;
    std::vector<std::string> chunks;
    // What the reader gives, in order: a body, or "!header" / "!large".
    std::vector<std::string> expected;
};

// Drains the reader after every Feed, so items come out in stream order, even when one message is
// completed only by a later chunk.
std::vector<std::string> ReadAll(const FramingCase& c, std::size_t limit) {
    MessageReader reader(limit);
    std::vector<std::string> items;
    for (const std::string& chunk : c.chunks) {
        reader.Feed(chunk);
        // One chunk can finish several messages, as in "two in one chunk", so Next is called until
        // it returns nothing.
        while (const std::optional<MessageReader::Item> item = reader.Next()) {
            switch (item->outcome) {
                case MessageReader::Outcome::Message:
                    items.push_back(item->body);
                    break;
                case MessageReader::Outcome::BadHeader:
                    items.push_back("!header");
                    break;
                case MessageReader::Outcome::TooLarge:
                    items.push_back("!large");
                    break;
            }
        }
    }
    return items;
}

class FramingTest : public testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, SplitsTheStreamIntoBodies) {
    // A limit of 16 makes the 40-byte body reject: the expected items require all its bytes, split
    // 10 + 28 + 2 across chunks, to be passed over before the following "k" message is read.
    EXPECT_EQ(ReadAll(GetParam(), 16), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FramingTest,
    testing::Values(
        FramingCase{"one message", {"Content-Length: 2\r\n\r\n{}"}, {"{}"}},
        FramingCase{"two in one chunk",
                    {"Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nb"},
                    {"a", "b"}},
        FramingCase{"byte by byte", {"C", "ontent-Length:", " 3\r", "\n\r\n", "x", "yz"}, {"xyz"}},
        FramingCase{"other fields and any letter case",
                    {"content-type: application/vscode-jsonrpc; charset=utf-8\r\n"
                     "CONTENT-LENGTH: 2\r\n\r\nok"},
                    {"ok"}},
        FramingCase{"bare line feeds", {"Content-Length: 2\n\nok"}, {"ok"}},
        FramingCase{"length that is no number, then a good message",
                    {"Content-Length: two\r\n\r\n{}Content-Length: 1\r\n\r\nz"},
                    {"!header", "z"}},
        FramingCase{"no length at all", {"Content-Type: x\r\n\r\n"}, {"!header"}},
        FramingCase{"negative length",
                    {"Content-Length: -5\r\n\r\nContent-Length: 1\r\n\r\nq"},
                    {"!header", "q"}},
        FramingCase{"body over the limit is skipped as it comes",
                    {"Content-Length: 40\r\n\r\n0123456789", "0123456789012345678901234567",
                     "89Content-Length: 1\r\n\r\nk"},
                    {"!large", "k"}},
        FramingCase{"header that never ends",
                    {std::string(9000, 'x'), "Content-Length: 1\r\n\r\nm"},
                    {"!header", "m"}},
        FramingCase{"empty body", {"Content-Length: 0\r\n\r\n"}, {""}}),
    [](const testing::TestParamInfo<FramingCase>& info) { return RowName(info.param.name); });

TEST(FramingTest, FramedMessageReadsBack) {
    MessageReader reader;
    // The body holds a two-byte UTF-8 character, so its framed length has to be counted in bytes
    // for the body to read back whole.
    reader.Feed(FramedMessage("{\"a\":\"é\"}"));
    const std::optional<MessageReader::Item> item = reader.Next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->body, "{\"a\":\"é\"}");
}

}  // namespace
