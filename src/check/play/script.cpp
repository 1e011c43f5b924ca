/*
 * Splits a script's text into lines and keeps each line that is neither blank nor a "#" comment as
 * a command. Line numbers count every line, kept or not, so messages point at the file's own
 * lines.
 */
#include "check/play/script.h"

#include "check/tool_files.h"

namespace {

// Only space, tab, form feed and vertical tab count; CR and LF never reach here because they end
// lines.
bool IsBlank(const std::string& line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\f' && c != '\v') {
            return false;
        }
    }
    return true;
}

}  // namespace

Script ParseScript(std::string name, const std::string& text) {
    Script script;
    script.name = std::move(name);
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A final line break does not start another line, so "a\n" gives one line.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        ++lineNumber;
        if (!line.empty() && line.front() != '#' && !IsBlank(line)) {
            script.commands.push_back({lineNumber, std::move(line)});
        }
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++start;
        }
    }
    return script;
}

Script ReadScript(const std::string& path) {
    return ParseScript(ToolInputName(path), ReadToolInput(path));
}
