#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check/terminal_text.h"
#include "support/table_rows.h"
#include "support/terminal_controls.h"

namespace {

class TerminalTextTest : public testing::TestWithParam<TerminalControl> {};

TEST_P(TerminalTextTest, ShowsTheControlAsItsCodePoint) {
    const TerminalControl& control = GetParam();
    const std::string text = "a" + control.utf8 + "b";
    EXPECT_EQ(TerminalText(text), "a" + control.shown + "b");
    EXPECT_EQ(TerminalText(text, LineFeeds::Kept), "a" + control.shown + "b");
    // Shown once, the text shows the same again: applying it twice is harmless.
    EXPECT_EQ(TerminalText(TerminalText(text)), TerminalText(text));
}

INSTANTIATE_TEST_SUITE_P(Controls, TerminalTextTest, testing::ValuesIn(TerminalControls()),
                         RowNamed{});

// Long runs of plain text are looked at eight bytes at a time: a control is
// found wherever it stands in or after them, and the bytes around it stay.
TEST(TerminalTextTest, FindsAControlAtAnyPlaceOfALongText) {
    const std::string plain = "The keeper walks to the pier!";
    for (const auto& [control, shown] :
         std::vector<std::pair<std::string, std::string>>{{"\x1b", "<U+001B>"},
                                                          {"\x7f", "<U+007F>"},
                                                          {"\x1f", "<U+001F>"},
                                                          {"\xc2\x85", "<U+0085>"},
                                                          {"\xff", "?"},
                                                          {"\xc3\xa9", "\xc3\xa9"}}) {
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + control + plain.substr(at);
            EXPECT_EQ(TerminalText(text), plain.substr(0, at) + shown + plain.substr(at))
                << Quoted(text);
        }
    }
    EXPECT_EQ(TerminalText(plain + plain), plain + plain);
}

TEST(TerminalTextTest, OrdinaryTextStaysAsItIs) {
    for (const std::string text :
         {"The lighthouse, at 3 o'clock: \"run!\" [x] {y} ~z", "Café, naïve, Straße",
          "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",
          "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x99\x82 \xe2\x80\x94 \xe2\x80\x98q\xe2\x80\x99",
          "\xc2\xa0no-break space, \xe2\x80\x8b zero width space", ""}) {
        EXPECT_EQ(TerminalText(text), text) << Quoted(text);
    }
}

TEST(TerminalTextTest, LineFeedsBreakLinesOnlyWhereKept) {
    EXPECT_EQ(TerminalText("one\ntwo\r\n"), "one<U+000A>two<U+000D><U+000A>");
    EXPECT_EQ(TerminalText("one\ntwo\r\n", LineFeeds::Kept), "one\ntwo<U+000D>\n");
    EXPECT_EQ(TerminalText(std::string("nul\0byte", 8)), "nul<U+0000>byte");
}

TEST(TerminalTextTest, BytesThatAreNotUtf8ShowAsQuestionMarks) {
    for (const auto& [bytes, shown] : std::vector<std::pair<std::string, std::string>>{
             {"a\xff"
              "b",
              "a?b"},
             {"\xc2", "?"},
             {"\xc0\x9b", "??"},            // an overlong CSI
             {"\xed\xa0\x80", "???"},       // an encoded surrogate
             {"\xf4\x90\x80\x80", "????"},  // above U+10FFFF
             {"\xe2\x80", "??"},            // a bidirectional control cut short
             {"\x9b[2J", "?[2J"}}) {        // a lone C1 byte
        EXPECT_EQ(TerminalText(bytes), shown) << Quoted(bytes);
    }
}

// Written into rooms of every size, piece by piece as a report writes them,
// the text shows the same as when shown at once, and no piece goes past its
// room.
TEST(TerminalTextTest, WritesTheSameTextIntoRoomsOfAnySize) {
    const std::string text =
        "The keeper\x1b[2J walks \xe2\x80\xae to the pier\n\xff at "
        "\xc3\xa9t\xc3\xa9 \xf0\x9f\x99\x82 and\xc2\x85 back, "
        "sixteen bytes a time, and the tail";
    for (const LineFeeds lineFeeds : {LineFeeds::Shown, LineFeeds::Kept}) {
        const std::string expected = TerminalText(text, lineFeeds);
        for (std::size_t room = kShownBytesPerByte; room <= expected.size() + 1; ++room) {
            std::string written;
            for (std::size_t done = 0; done < text.size();) {
                std::string piece(room + 16, '#');
                char* out = piece.data();
                const std::size_t taken = WriteTerminalText(std::string_view(text).substr(done),
                                                            out, out + room, lineFeeds);
                ASSERT_GT(taken, 0U) << "room " << room << " at " << done;
                EXPECT_EQ(piece.substr(room), std::string(16, '#')) << "room " << room;
                written.append(piece.data(), out);
                done += taken;
            }
            EXPECT_EQ(written, expected) << "room " << room;
        }
    }
    // Too little room for a character shown longer writes only the plain
    // text before it.
    char room[kShownBytesPerByte - 1];
    char* out = room;
    EXPECT_EQ(WriteTerminalText("ab\x1b", out, room + sizeof room), 2U);
    EXPECT_EQ(out, room + 2);
}

}  // namespace
