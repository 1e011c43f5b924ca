#pragma once

#include <ostream>
#include <string>
#include <vector>

// The characters a terminal acts on, or that reorder the text it shows, as a
// story may hold them: each with the form the authors' tools print instead.
struct TerminalControl {
    const char* name;
    std::string utf8;
    std::string shown;
};

inline void PrintTo(const TerminalControl& control, std::ostream* out) {
    *out << control.name;
}

inline std::vector<TerminalControl> TerminalControls() {
    return {
        {"escape", "\x1b", "<U+001B>"},
        {"bell", "\x07", "<U+0007>"},
        {"backspace", "\x08", "<U+0008>"},
        {"tab", "\t", "<U+0009>"},
        {"form feed", "\x0c", "<U+000C>"},
        {"delete", "\x7f", "<U+007F>"},
        {"C1 control sequence introducer", "\xc2\x9b", "<U+009B>"},
        {"C1 operating system command", "\xc2\x9d", "<U+009D>"},
        {"next line", "\xc2\x85", "<U+0085>"},
        {"left to right embedding", "\xe2\x80\xaa", "<U+202A>"},
        {"pop directional formatting", "\xe2\x80\xac", "<U+202C>"},
        {"right to left override", "\xe2\x80\xae", "<U+202E>"},
        {"left to right isolate", "\xe2\x81\xa6", "<U+2066>"},
        {"pop directional isolate", "\xe2\x81\xa9", "<U+2069>"},
        {"left to right mark", "\xe2\x80\x8e", "<U+200E>"},
        {"right to left mark", "\xe2\x80\x8f", "<U+200F>"},
        {"arabic letter mark", "\xd8\x9c", "<U+061C>"},
        {"line separator", "\xe2\x80\xa8", "<U+2028>"},
        {"paragraph separator", "\xe2\x80\xa9", "<U+2029>"},
    };
}
