#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A playthrough script: one command a line, as a reader types it. Lines that
// begin with "#" are comments; blank lines are skipped.
struct Script {
    struct Command {
        std::size_t line = 0;  // 1-based
        std::string text;
    };
    // As the user named it; "<stdin>" for standard input.
    std::string name;
    std::vector<Command> commands;
};

// CR LF, a lone CR and a lone LF all end a line.
Script ParseScript(std::string name, const std::string& text);

// Reads the file at path, or standard input for "-". Raises with a one-line
// message naming the file when it cannot be read.
Script ReadScript(const std::string& path);
