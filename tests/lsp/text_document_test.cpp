/*
 * Tests how TextDocument maps editor positions (a line plus a character counted in UTF-16 units or
 * UTF-8 bytes) to byte offsets and back, and how Replace keeps its table of line starts in step
 * with the text. A parameterised table asks OffsetOf for a byte, then checks that CharacterOf
 * counts that byte back to the same character. Two plain tests edit documents and compare the
 * result with a document built fresh from the edited text.
 */
#include <gtest/gtest.h>

#include <string>

#include "check/lsp/text_document.h"
#include "support/table_rows.h"

namespace {

// One row: a text, the position asked for, the unit its character counts in, and the byte offset
// expected.
struct PositionCase {
    const char* name;
    std::string text;
    TextPosition position;
    PositionEncoding encoding;
    std::size_t offset;
};

class PositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, FindsTheByteAndCountsItBack) {
    const PositionCase& c = GetParam();
    const TextDocument document(c.text);
    EXPECT_EQ(document.OffsetOf(c.position, c.encoding), c.offset);
    const std::size_t line = std::min(c.position.line, document.LineCount() - 1);
    const std::size_t column = c.offset - document.LineStart(line);
    // The round trip holds only when the offset was not moved. A position past the line end or
    // inside a multi-unit character moves back, so it counts back to fewer characters and is
    // skipped. For "a😀b" at {0, 2}: offset 1 counts back to 1, and 2 <= 1 fails.
    if (c.position.line < document.LineCount() &&
        c.position.character <= document.CharacterOf(line, column, c.encoding)) {
        EXPECT_EQ(document.CharacterOf(line, column, c.encoding), c.position.character);
    }
}

constexpr auto kUtf16 = PositionEncoding::Utf16;
constexpr auto kUtf8 = PositionEncoding::Utf8;

// "Жук" is three 2-byte letters, "é" one, the emoji four bytes and two
// UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Texts, PositionTest,
    testing::Values(
        PositionCase{"ascii", "ab\ncd", {1, 1}, kUtf16, 4},
        PositionCase{"cyrillic in utf 16", "Жук=1", {0, 3}, kUtf16, 6},
        PositionCase{"cyrillic in utf 8", "Жук=1", {0, 6}, kUtf8, 6},
        PositionCase{"accent", "café=1", {0, 5}, kUtf16, 6},
        PositionCase{"emoji counts two units", "a😀b", {0, 3}, kUtf16, 5},
        PositionCase{"inside a surrogate pair moves to its start", "a😀b", {0, 2}, kUtf16, 1},
        PositionCase{"inside a utf 8 sequence moves to its start", "aЖb", {0, 2}, kUtf8, 1},
        PositionCase{"past the line end is the line end", "ab\r\ncd", {0, 50}, kUtf16, 2},
        PositionCase{"past the last line is the text end", "ab\ncd", {9, 0}, kUtf16, 5},
        PositionCase{"lone cr ends a line", "ab\rcd", {1, 1}, kUtf16, 4},
        PositionCase{"lf then cr is two line ends", "a\n\rb", {2, 0}, kUtf16, 3},
        PositionCase{"crlf is one line end", "a\r\nb", {1, 0}, kUtf16, 3},
        PositionCase{"line after a last line end", "a\n", {1, 0}, kUtf16, 2},
        PositionCase{"line after a last lone cr", "a\r", {1, 0}, kUtf16, 2}),
    [](const testing::TestParamInfo<PositionCase>& info) { return RowName(info.param.name); });

// Offsets are half-open byte ranges: "[dialog0]\n" is 10 bytes, so 10 to 17 covers exactly
// "message". The insert at 9 lands before the old LF, which then ends the new "; note" line, and
// Line returns text without its line end.
TEST(TextDocumentTest, ReplaceKeepsTheLinesRight) {
    TextDocument document("[dialog0]\nmessage=a\n");
    document.Replace(10, 17, "firstAnswer");
    EXPECT_EQ(document.Text(), "[dialog0]\nfirstAnswer=a\n");
    document.Replace(9, 9, "\r\n; note");
    EXPECT_EQ(document.Line(1), "; note");
    EXPECT_EQ(document.Line(2), "firstAnswer=a");
    // Offsets past the end are the end.
    document.Replace(900, 1000, "x");
    // Both offsets are clamped to the text size, so the range is empty and "x" is appended without
    // removing anything.
    EXPECT_EQ(document.Text().back(), 'x');
}

// Every range of every text is tried with every insert. An edit can join a CR and an LF across its
// edge, or split them apart. In "x\r", inserting "\n" at 2 makes "x\r\n": the second line then
// starts at 3 rather than 2, which only a rescan around the edit finds.
TEST(TextDocumentTest, ReplaceFindsTheLineEndsOfTheTextAsAWhole) {
    // Each kind of line end, and a CR and an LF that an edit may pair or part.
    const std::string texts[] = {"a\r\nb\rc\n\r\nd", "\r\n\r\n", "x\r", "\n\ry\n"};
    // Inserts that carry CR and LF of their own can pair with the bytes on either side of the
    // range.
    const std::string_view typed[] = {"", "z", "\n", "\r", "\r\n", "\n\r", "q\rw\nE"};
    for (const std::string& text : texts) {
        for (std::size_t begin = 0; begin <= text.size(); ++begin) {
            for (std::size_t end = begin; end <= text.size(); ++end) {
                for (const std::string_view with : typed) {
                    TextDocument edited(text);
                    edited.Replace(begin, end, with);
                    const TextDocument whole(edited.Text());
                    // ASSERT stops at the first mismatch, so a broken rescan reports one case
                    // rather than thousands.
                    ASSERT_EQ(edited.LineCount(), whole.LineCount())
                        << "replacing " << begin << " to " << end << " in a text of " << text.size()
                        << " bytes";
                    for (std::size_t line = 0; line < whole.LineCount(); ++line) {
                        ASSERT_EQ(edited.LineStart(line), whole.LineStart(line));
                    }
                }
            }
        }
    }
}

}  // namespace
