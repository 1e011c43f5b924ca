/*
 * Prepares story text for the Graphviz map. XmlSafe drops what XML cannot hold, and Escaped builds
 * on its result, multiplying each backslash and writing & as &amp; so that Graphviz's escape
 * passes give back the author's text.
 */
#include "check/map_text.h"

#include <cstddef>

namespace {

std::string Escaped(const std::string& text, std::size_t backslashes) {
    const std::string safe = XmlSafe(text);
    std::string escaped;
    escaped.reserve(safe.size());
    for (const char c : safe) {
        if (c == '\\') {
            // Each backslash becomes two for a label and four for a tooltip; e.g. "a\b" becomes
            // "a\\b" in a label.
            escaped.append(backslashes, '\\');
        } else if (c == '&') {
            escaped += "&amp;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string XmlSafe(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 && byte != '\t' && byte != '\n') {
            continue;
        }
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (byte == 0xEF && at + 2 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE) {
            at += 2;
            continue;
        }
        safe += text[at];
    }
    return safe;
}

std::string GraphvizLabel(const std::string& text) {
    return Escaped(text, 2);
}

std::string GraphvizTooltip(const std::string& text) {
    return Escaped(text, 4);
}
