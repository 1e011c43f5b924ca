#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "check/lsp/story_view.h"
#include "check/lsp/text_document.h"

// The section of an analysed story that an edit of its text stays inside:
// the lines below a read dialog's header and above the next header. Nothing
// for any other edit. Asked before the edit replaces the bytes from begin to
// end.
std::optional<std::size_t> SectionInsideOf(const StoryAnalysis& analysis, const TextDocument& text,
                                           std::size_t begin, std::size_t end);

// Brings the analysis up to date with edits that stayed inside one section
// and added so many lines (negative: took them away), reading only that
// section again; text is the edited text. False, and the analysis
// unchanged, when only analysing the whole text again tells.
bool ReanalyseSection(StoryAnalysis& analysis, const std::string& folder, const TextDocument& text,
                      std::size_t section, std::ptrdiff_t linesAdded);
