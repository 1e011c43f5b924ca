#pragma once

// Names and printing for the rows of parameterised suites, so that every row
// is listed under a readable name and a failing row shows its input.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

// A row's prose name as a test name: its words, each begun with a capital,
// joined ("first key wins" gives FirstKeyWins, "UTF-8 mark" UTF8Mark).
inline std::string RowName(std::string_view prose) {
    std::string name;
    bool wordStart = true;
    for (const char c : prose) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name;
}

// The name generator for a suite whose rows have a `name`.
struct RowNamed {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return RowName(info.param.name);
    }
};

// Bytes in double quotes, C-style, with every byte outside printable ASCII as
// an escape: "a\x00b".
inline std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
