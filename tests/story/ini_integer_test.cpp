#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "story/ini_integer.h"

namespace {

struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> expected;
};

class ConvertIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ConvertIntegerTest, ConvertsOrFails) {
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ConvertInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertIntegerTest,
    testing::Values(IntegerCase{"12", 12}, IntegerCase{"+7", 7}, IntegerCase{"-3", -3},
                    IntegerCase{"007", 7}, IntegerCase{"0", 0}, IntegerCase{"-0", 0},
                    IntegerCase{"$1F", 31}, IntegerCase{"0x1f", 31}, IntegerCase{"0X1F", 31},
                    IntegerCase{"x1F", 31}, IntegerCase{"X1f", 31}, IntegerCase{"%101", 5},
                    IntegerCase{"&17", 15}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"$FFFFFFFF", -1},
                    IntegerCase{"-$FFFFFFFF", 1}, IntegerCase{"$80000000", INT32_MIN},
                    IntegerCase{"-$80000000", INT32_MIN}, IntegerCase{"$000000000001", 1},
                    IntegerCase{"  \t42", 42}, IntegerCase{"-  5", std::nullopt},
                    IntegerCase{std::string("12\0abc", 6), 12},
                    IntegerCase{std::string("-\0001", 3), std::nullopt},
                    IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"-2147483649", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"1.5", std::nullopt},
                    IntegerCase{"12abc", std::nullopt}, IntegerCase{"1e3", std::nullopt},
                    IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt},
                    IntegerCase{"0x", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"12 ", std::nullopt}, IntegerCase{"+-1", std::nullopt},
                    IntegerCase{"%102", std::nullopt}, IntegerCase{"&8", std::nullopt},
                    IntegerCase{"00x1", std::nullopt}, IntegerCase{"$-1", std::nullopt},
                    IntegerCase{std::string(254, '0') + "9", 9},
                    IntegerCase{std::string(255, '0') + "9", std::nullopt}));

}  // namespace
