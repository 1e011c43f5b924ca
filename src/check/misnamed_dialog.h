#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A section header the author meant as a dialog but the reader does not take
// for one: "[Dialog 1]", "[dialog2 ]", "[dialog03]", "[dialog+4]",
// "[dialgo5]", "[dialog5a]".
struct MisnamedDialog {
    std::int32_t number = 0;
    // Why the reader does not take it, as a message says it.
    std::string reason;
};

// What a section name that is no dialog name looks meant as, or nothing.
std::optional<MisnamedDialog> MeantDialogOf(std::string_view sectionName);
