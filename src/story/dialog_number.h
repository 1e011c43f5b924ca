#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A dialog number as a command line writes it: decimal digits only (no sign,
// no blanks), small enough for a dialog's id.
std::optional<std::int32_t> ParseDialogNumber(std::string_view text);
