/*
 * Converts the text of an integer value in four steps that share one cursor, pos: skip blanks and
 * tabs, take one sign, let RadixPrefix choose the base and step past its prefix, then fold in the
 * digits from left to right. After each digit the magnitude is checked against a limit that
 * depends on the base. DigitValue gives 99 for any byte that is not a digit, so one comparison
 * with the base refuses it.
 */
#include "story/ini_integer.h"

#include <cstdint>

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 99;
}

int RadixPrefix(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) {
        return 10;
    }
    switch (text[pos]) {
        case '$':
        case 'x':
        case 'X':
            ++pos;
            return 16;
        case '%':
            ++pos;
            return 2;
        case '&':
            ++pos;
            return 8;
        // A lone "0" leaves pos on the zero so that the leading-zero loop counts it as a digit;
        // only "0x" or "0X" consumes two bytes.
        case '0':
            if (pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
                pos += 2;
                return 16;
            }
            return 10;
        default:
            return 10;
    }
}

}  // namespace

std::optional<std::int32_t> ConvertInteger(std::string_view text) {
    if (text.empty() || text.size() > 255) {
        return std::nullopt;
    }
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const int base = RadixPrefix(text, pos);

    // Leading zeros count as digits of the number, so "0" and "007" convert.
    bool sawDigit = false;
    while (pos < text.size() && text[pos] == '0') {
        sawDigit = true;
        ++pos;
    }
    // Base 10 allows one more for a negative value so that "-2147483648" converts; other bases
    // allow all 32 bits, so "$FFFFFFFF" gives -1.
    const std::uint64_t limit =
        base == 10 ? (negative ? 2147483648ULL : 2147483647ULL) : 0xFFFFFFFFULL;
    std::uint64_t magnitude = 0;
    // A NUL ends the digits early: "12", a NUL byte, then anything, converts to 12.
    for (; pos < text.size() && text[pos] != '\0'; ++pos) {
        const int digit = DigitValue(text[pos]);
        if (digit >= base) {
            return std::nullopt;
        }
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checking after every digit keeps the magnitude below 0xFFFFFFFF * 16 + 16, so the 64-bit
        // arithmetic never overflows.
        if (magnitude > limit) {
            return std::nullopt;
        }
        sawDigit = true;
    }
    // A prefix or sign with no digits is refused: "0x", "$" and "-" all give nothing.
    if (!sawDigit) {
        return std::nullopt;
    }
    // Two's-complement wrap: in bases other than 10 the digits are a 32-bit
    // pattern, and "-" negates that pattern.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // "-%1" gives 0U - 1, that is -1; "-2147483648" gives 0U - 0x80000000, which is INT32_MIN.
    return static_cast<std::int32_t>(negative ? 0U - bits : bits);
}
