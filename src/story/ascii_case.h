#pragma once

#include <string>
#include <string_view>

// Letter case as the story file and the typed commands know it: only the
// ASCII letters A to Z change, every other byte stays as it is.
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = LowerAscii(c);
    }
    return lowered;
}
