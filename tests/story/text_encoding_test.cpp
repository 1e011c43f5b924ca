#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "story/text_encoding.h"
#include "support/table_rows.h"

namespace {

// Text that is not UTF-8 shows a "?" for each byte outside a valid sequence;
// the window and the transcripts show text this way, and media names must be
// valid by the same rule.
struct ShownCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const ShownCase& row, std::ostream* out) {
    *out << row.name << ": " << Quoted(row.bytes);
}

class InvalidUtf8Test : public testing::TestWithParam<ShownCase> {};

TEST_P(InvalidUtf8Test, ShowsEachByteOutsideAValidSequenceAsAQuestionMark) {
    const ShownCase& row = GetParam();
    EXPECT_EQ(WithInvalidUtf8Shown(row.bytes), row.shown);
    EXPECT_EQ(IsValidUtf8(row.bytes), row.bytes == row.shown);
}

// Longer texts are judged many bytes at a time: a sequence keeps its verdict
// wherever it stands among whole characters of one, two and three bytes.
TEST_P(InvalidUtf8Test, KeepsItsVerdictWhereverItStandsInALongerText) {
    const ShownCase& row = GetParam();
    const bool valid = row.bytes == row.shown;
    const std::string characters[] = {"a",        "\xC3\xA9", "\xE2\x80\x94", "b",
                                      "\xC3\xBC", "\xC3\xA9", "\xE2\x80\x94", "\xE2\x82\xAC"};
    const std::string after = "\xC3\xA9 tail \xE2\x80\x94 of whole characters \xC3\xBC.";
    std::string before;
    for (std::size_t count = 0; count < 60; ++count) {
        EXPECT_EQ(IsValidUtf8(before + row.bytes + after), valid)
            << "after " << before.size() << " bytes";
        before += characters[count % std::size(characters)];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, InvalidUtf8Test,
    testing::Values(
        ShownCase{"ASCII", "plain", "plain"},
        ShownCase{"two three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        ShownCase{"last code point U+10FFFF", "a\xF4\x8F\xBF\xBF", "a\xF4\x8F\xBF\xBF"},
        ShownCase{"above U+10FFFF", "a\xF4\x90\x80\x80z", "a????z"},
        ShownCase{"lead byte above F4", "\xF5\x80\x80\x80", "????"},
        ShownCase{"encoded high surrogate", "a\xED\xA0\x80z", "a???z"},
        ShownCase{"encoded low surrogate", "\xED\xBF\xBF", "???"},
        ShownCase{"last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        ShownCase{"overlong two bytes", "\xC0\x80", "??"},
        ShownCase{"overlong three bytes", "\xE0\x80\xAF", "???"},
        ShownCase{"lone continuation byte", "\x80", "?"},
        ShownCase{"two-byte lead without its continuation", "\xC3z", "?z"},
        ShownCase{"two-byte lead before another", "\xC3\xC3\xA9", "?\xC3\xA9"},
        ShownCase{"continuation after a whole two-byte sequence", "\xC3\xA9\xA9", "\xC3\xA9?"},
        ShownCase{"sequence cut at the end", "ok\xE2\x82", "ok??"},
        ShownCase{"three-byte lead with one continuation", "\xE2\x82z", "??z"},
        ShownCase{"three-byte lead before a two-byte sequence", "\xE2\xC3\xA9", "?\xC3\xA9"},
        ShownCase{"continuation after a whole three-byte sequence", "\xE2\x82\xAC\xAC",
                  "\xE2\x82\xAC?"},
        ShownCase{"sequence cut by ASCII",
                  "\xF0\x9F"
                  "a",
                  "??a"}),
    RowNamed());

// Any mix of whole characters and stray bytes gets the verdict that reading
// it one sequence at a time gives.
TEST(InvalidUtf8Test, JudgesAnyMixAsReadingOneSequenceAtATime) {
    const std::string pieces[] = {"a",
                                  " ",
                                  "\xC3\xA9",
                                  "\xDF\xBF",
                                  "\xE2\x80\x94",
                                  "\xEF\xBF\xBD",
                                  "\xE0\xA4\x85",
                                  "\xED\x9F\xBF",
                                  "\xF0\x9F\x98\x80",
                                  "\x80",
                                  "\xC3",
                                  "\xE2\x82",
                                  "\xED\xA0\x80",
                                  "\xE0\x80\xAF",
                                  "\xC0\x80",
                                  "\xFF"};
    std::mt19937 random(25);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t count = random() % 40;
        for (std::size_t k = 0; k < count; ++k) {
            // Mostly whole characters, as in story text.
            const std::size_t piece =
                random() % 4 == 0 ? random() % std::size(pieces) : random() % 9;
            text += pieces[piece];
        }
        EXPECT_EQ(IsValidUtf8(text), WithInvalidUtf8Shown(text) == text) << Quoted(text);
    }
}

}  // namespace
