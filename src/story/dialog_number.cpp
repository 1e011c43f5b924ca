/*
 * Reads a dialog number as an int32 only when decimal digits fill the whole text.
 */
#include "story/dialog_number.h"

#include <charconv>

std::optional<std::int32_t> ParseDialogNumber(std::string_view text) {
    // A leading '-' would pass std::from_chars, so the first byte must already be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    std::int32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}
