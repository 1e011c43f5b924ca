#pragma once

#include <optional>
#include <string>
#include <string_view>

// The numbering an answer's text begins with ("2.", "2)", "2 -", "2:") when
// its number is not the answer's place (1 to 4), which the reader types to
// choose it; nothing otherwise. "3.5 miles" and "10 apples" are no numbering.
std::optional<std::string> MisplacedAnswerNumber(std::string_view answer, int place);
