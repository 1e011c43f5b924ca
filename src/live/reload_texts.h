#pragma once

#include <cstdint>
#include <string>

// The lines the player shows when the story file changes under the reader.
// The numbers are those of the new story.

// The answer taken there now leads to another dialog than before.
std::string AnswerLeadsElsewhereLine(int answer, std::int32_t dialog);
// The answer taken there now leads nowhere, or out of the story.
std::string AnswerLeadsNowhereLine(int answer, std::int32_t dialog);
// The dialog the reader started at is no longer in the story.
std::string StartGoneLine(std::int32_t formerStart);

// The story file could not be read again: why, in a few words.
std::string NotReloadedLine(const std::string& reason);
inline constexpr const char* kNoStoryFileReason = "game.ini not found";
inline constexpr const char* kNoDialogsReason = "game.ini has no dialogs";
