#pragma once

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_table.h"

// The text of a manual page or Markdown file, with the manual's "\-" read as
// "-".
inline std::string DocumentText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string plain;
    const std::string raw = text.str();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '-') {
            continue;
        }
        plain += raw[i];
    }
    return plain;
}

// Whether the text names the option as a word of its own: "--map" is not
// named by "--map-around".
inline bool NamesOption(const std::string& text, std::string_view name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool wordEnds =
            end == text.size() ||
            !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-');
        if (wordEnds) {
            return true;
        }
    }
    return false;
}

// The options of the table that the document does not name.
inline std::vector<std::string> OptionsNotIn(const std::vector<OptionSpec>& table,
                                             const std::string& path) {
    const std::string text = DocumentText(path);
    std::vector<std::string> missing;
    for (const OptionSpec& option : table) {
        if (!NamesOption(text, option.name)) {
            missing.emplace_back(option.name);
        }
    }
    return missing;
}
