#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "check/lsp/story_view.h"
#include "check/lsp/text_document.h"

// The part of an analysed story's text that an edit stays inside, where
// reading that part alone again tells what the edit changed: the lines below
// one section's header and above the next header (a read dialog's section, or
// one whose name is no dialog's), or the lines above the first header.
struct EditedPart {
    // The section's index; nothing for the lines above the first header.
    std::optional<std::size_t> section;

    bool operator==(const EditedPart&) const = default;
};

// The part an edit stays inside, nothing for any other edit. Asked before the
// edit replaces the bytes from begin to end.
std::optional<EditedPart> EditedPartOf(const StoryAnalysis& analysis, const TextDocument& text,
                                       std::size_t begin, std::size_t end);

// Brings the analysis up to date with edits that stayed inside one part and
// added so many lines (negative: took them away), reading only that part
// again; text is the edited text. False, and the analysis unchanged, when
// only analysing the whole text again tells.
bool ReanalysePart(StoryAnalysis& analysis, const std::string& folder, const TextDocument& text,
                   const EditedPart& part, std::ptrdiff_t linesAdded);
