/*
 * Checks MisplacedAnswerNumber, which returns an answer's leading numbering as written when it
 * names a number other than the answer's place, and nullopt otherwise. A table fixes the rules
 * case by case. A second test checks that it agrees with MisplacedAnswerNumberInFull on every
 * short text built from a small alphabet, at each of the places 1 to 4.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/answer_number.h"
#include "support/table_rows.h"

namespace {

struct AnswerNumberRow {
    const char* name;
    const char* answer;
    int place;
    // The numbering as written, with inner spaces and the mark included, such as "2  -"; nullopt
    // when there is nothing to report.
    std::optional<std::string> reported;
};

class AnswerNumberTest : public testing::TestWithParam<AnswerNumberRow> {};

TEST_P(AnswerNumberTest, ReportsOnlyANumberingOtherThanThePlace) {
    const AnswerNumberRow& row = GetParam();
    EXPECT_EQ(MisplacedAnswerNumber(row.answer, row.place), row.reported) << Quoted(row.answer);
}

// A leading nought still matches its place, so "01." at place 1 passes while "02." is reported.
// Three digits, a decimal, or a dash right after the digits count as no numbering at all.
INSTANTIATE_TEST_SUITE_P(Answers, AnswerNumberTest,
                         testing::ValuesIn(std::vector<AnswerNumberRow>{
                             {"own number with a dot", "1. Go", 1, std::nullopt},
                             {"own number alone", "3", 3, std::nullopt},
                             {"own number with a dot at the end", "2.", 2, std::nullopt},
                             {"other number with a dot", "2. Go", 1, "2."},
                             {"other number with a parenthesis", "1) Stay", 2, "1)"},
                             {"other number with a dash after spaces", "2  - Wait", 3, "2  -"},
                             {"a dash straight after the number is no numbering", "2-3 of them", 1,
                              std::nullopt},
                             {"other number with a colon", "4: Leave", 1, "4:"},
                             {"a decimal is no numbering", "3.5 miles on", 4, std::nullopt},
                             {"own digit of a longer number", "12. Twelve", 1, "12."},
                             {"own number written with a nought", "01. Go", 1, std::nullopt},
                             {"other number written with a nought", "02. Go", 1, "02."},
                             {"three digits are no numbering", "100. Go", 1, std::nullopt},
                             {"a number without a mark", "10 apples", 1, std::nullopt},
                             {"no digit first", "Go 2.", 1, std::nullopt},
                             {"empty", "", 1, std::nullopt},
                         }),
                         RowNamed{});

// The common answers are told apart without the whole reading: both say the
// same of every short text of digits, spaces and marks, at every place.
TEST(AnswerNumberTest, TheQuickAnswerIsTheWholeReadingsAnswer) {
    const std::string_view alphabet = "0123459 .):-a";
    std::vector<std::string> texts = {""};
    // Breadth first: every text shorter than 4 gains each of the 13 characters, giving 1 + 13 +
    // 169 + 2197 + 28561 = 30941 texts. The loop uses an index rather than an iterator because
    // push_back may reallocate texts.
    for (std::size_t from = 0; from < texts.size() && texts[from].size() < 4; ++from) {
        for (const char c : alphabet) {
            texts.push_back(texts[from] + c);
        }
    }
    for (const std::string& text : texts) {
        for (int place = 1; place <= 4; ++place) {
            EXPECT_EQ(MisplacedAnswerNumber(text, place), MisplacedAnswerNumberInFull(text, place))
                << Quoted(text) << " at place " << place;
        }
    }
}

}  // namespace
