#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "story/dialog.h"

inline constexpr int kAnswerCount = 4;

// Answer k (1 to 4) of a dialog: its text and its direction.
const std::string& AnswerText(const TdialogClass& dialog, int k);
std::int32_t AnswerDirection(const TdialogClass& dialog, int k);

// The target of each of a dialog's four answers, or -1 where the answer leads
// nowhere or outside the table: answer k leads to its direction when that is
// not 0 and lies inside the table, whatever its text.
using AnswerTargetList = std::array<std::int32_t, kAnswerCount>;
AnswerTargetList AnswerTargets(const TdialogClass& dialog, std::size_t tableLength);
