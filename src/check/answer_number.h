#pragma once

#include <optional>
#include <string>
#include <string_view>

// The whole reading of MisplacedAnswerNumber below, for any answer.
std::optional<std::string> MisplacedAnswerNumberInFull(std::string_view answer, int place);

// The numbering an answer's text begins with ("2.", "2)", "2 -", "2:") when
// its number is not the answer's place (1 to 4), which the reader types to
// choose it; nothing otherwise. "3.5 miles" and "10 apples" are no numbering.
// Most answers begin with their own number, not followed by a digit, which
// is never reported whatever follows, or with no digit at all: those are
// told apart inline, by MayBeMisplacedAnswerNumber.
inline bool MayBeMisplacedAnswerNumber(std::string_view answer, int place) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const bool ownNumber = answer.size() >= 2 && answer[0] - '0' == place && !isDigit(answer[1]);
    return !ownNumber && !answer.empty() && isDigit(answer[0]);
}

inline std::optional<std::string> MisplacedAnswerNumber(std::string_view answer, int place) {
    if (!MayBeMisplacedAnswerNumber(answer, place)) {
        return std::nullopt;
    }
    return MisplacedAnswerNumberInFull(answer, place);
}
