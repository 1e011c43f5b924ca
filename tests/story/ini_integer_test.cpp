/*
 * Table test of ConvertInteger: each row pairs a text with the 32-bit integer it must give, or
 * with none when the text must be refused. Rows cover signs, the $, 0x, x, % and & prefixes,
 * leading blanks, the 32-bit limits and the longest text accepted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "story/ini_integer.h"
#include "support/table_rows.h"

namespace {

// expected is empty when ConvertInteger must return no number.
struct IntegerCase {
    const char* name;
    std::string text;
    std::optional<std::int32_t> expected;
};

// gtest calls PrintTo to show a parameter in failure messages: the row's name, its text quoted and
// the result expected.
void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.text) << " gives ";
    if (c.expected) {
        *out << *c.expected;
    } else {
        *out << "no number";
    }
}

class ConvertIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ConvertIntegerTest, ConvertsOrFails) {
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ConvertInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
}

// Prefixed numbers are read as 32 bits and then taken as signed: $FFFFFFFF gives -1 and its
// negation gives 1, while $80000000 gives INT32_MIN and negating it wraps back to INT32_MIN. A NUL
// ends the text, so "12\0abc" gives 12, but a NUL right after the sign is refused. The longest
// text accepted is 255 bytes: 254 zeros then 9 gives 9, and one zero more gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertIntegerTest,
    testing::Values(
        IntegerCase{"Decimal", "12", 12}, IntegerCase{"PlusSign", "+7", 7},
        IntegerCase{"MinusSign", "-3", -3}, IntegerCase{"LeadingZeros", "007", 7},
        IntegerCase{"Zero", "0", 0}, IntegerCase{"MinusZero", "-0", 0},
        IntegerCase{"DollarHex", "$1F", 31}, IntegerCase{"ZeroXHexLowerCase", "0x1f", 31},
        IntegerCase{"ZeroXHexUpperCase", "0X1F", 31}, IntegerCase{"XHex", "x1F", 31},
        IntegerCase{"CapitalXHex", "X1f", 31}, IntegerCase{"PercentBinary", "%101", 5},
        IntegerCase{"AmpersandOctal", "&17", 15}, IntegerCase{"Int32Max", "2147483647", 2147483647},
        IntegerCase{"Int32Min", "-2147483648", INT32_MIN},
        IntegerCase{"DollarHexAllOnes", "$FFFFFFFF", -1},
        IntegerCase{"MinusDollarHexAllOnes", "-$FFFFFFFF", 1},
        IntegerCase{"DollarHexSignBitOnly", "$80000000", INT32_MIN},
        IntegerCase{"MinusDollarHexSignBitOnly", "-$80000000", INT32_MIN},
        IntegerCase{"DollarHexWithLeadingZeros", "$000000000001", 1},
        IntegerCase{"LeadingBlanks", "  \t42", 42},
        IntegerCase{"BlanksAfterTheSign", "-  5", std::nullopt},
        IntegerCase{"NulEndsTheText", std::string("12\0abc", 6), 12},
        IntegerCase{"NulAfterTheSign", std::string("-\0001", 3), std::nullopt},
        IntegerCase{"AboveInt32Max", "2147483648", std::nullopt},
        IntegerCase{"BelowInt32Min", "-2147483649", std::nullopt},
        IntegerCase{"DollarHexAbove32Bits", "$100000000", std::nullopt},
        IntegerCase{"Fraction", "1.5", std::nullopt},
        IntegerCase{"TrailingLetters", "12abc", std::nullopt},
        IntegerCase{"Exponent", "1e3", std::nullopt}, IntegerCase{"SignOnly", "-", std::nullopt},
        IntegerCase{"DollarOnly", "$", std::nullopt}, IntegerCase{"ZeroXOnly", "0x", std::nullopt},
        IntegerCase{"Empty", "", std::nullopt}, IntegerCase{"TrailingBlank", "12 ", std::nullopt},
        IntegerCase{"TwoSigns", "+-1", std::nullopt},
        IntegerCase{"BinaryWithATwo", "%102", std::nullopt},
        IntegerCase{"OctalWithAnEight", "&8", std::nullopt},
        IntegerCase{"ZeroXAfterAZero", "00x1", std::nullopt},
        IntegerCase{"SignAfterTheDollar", "$-1", std::nullopt},
        IntegerCase{"LongestText", std::string(254, '0') + "9", 9},
        IntegerCase{"OneByteTooLong", std::string(255, '0') + "9", std::nullopt}),
    RowNamed());

}  // namespace
