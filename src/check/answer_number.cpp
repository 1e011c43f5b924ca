/*
 * Reads the digits an answer begins with and the mark after them. It returns that text when it
 * forms numbering whose number differs from the answer's place.
 */
#include "check/answer_number.h"

namespace {

// Numbering goes up to the four answers; "12 -" still reads as numbering.
constexpr std::size_t kLongestNumber = 2;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> MisplacedAnswerNumberInFull(std::string_view answer, int place) {
    std::size_t at = 0;
    int number = 0;
    // A third digit ends the reading, so "123)" gives nothing.
    while (at < answer.size() && IsDigit(answer[at])) {
        number = number * 10 + (answer[at] - '0');
        ++at;
        if (at > kLongestNumber) {
            return std::nullopt;
        }
    }
    const std::size_t digits = at;
    if (digits == 0) {
        return std::nullopt;
    }
    while (at < answer.size() && answer[at] == ' ') {
        ++at;
    }
    if (at == answer.size()) {
        return std::nullopt;
    }
    const char mark = answer[at];
    // Trace: "3 - go" at place 1 has 1 digit, and the '-' at index 2 counts because spaces came
    // before it, giving "3 -". "3-4" has no space, and "3.5" has a digit after the dot, so neither
    // is numbering.
    const bool numbering = mark == ')' || mark == ':' ||
                           (mark == '.' && (at + 1 == answer.size() || !IsDigit(answer[at + 1]))) ||
                           (mark == '-' && at > digits);
    if (!numbering || number == place) {
        return std::nullopt;
    }
    return std::string(answer.substr(0, at + 1));
}
