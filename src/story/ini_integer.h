#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Converts the text of an integer value: optional leading blanks and tabs, one
// "+" or "-", one radix prefix ("$", "x", "X", "0x", "0X" for base 16, "%" for
// base 2, "&" for base 8), then digits to the end of the text (a NUL ends them
// early). Base 10 must fit a signed 32-bit integer; the other bases must fit 32
// unsigned bits, read as a signed bit pattern. At most 255 bytes.
std::optional<std::int32_t> ConvertInteger(std::string_view text);
