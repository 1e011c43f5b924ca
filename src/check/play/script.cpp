#include "check/play/script.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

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
    if (path == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        if (std::cin.bad()) {
            throw std::runtime_error("<stdin>: cannot read the script");
        }
        return ParseScript("<stdin>", text.str());
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw std::runtime_error(path + ": cannot read the script");
    }
    return ParseScript(path, text);
}
