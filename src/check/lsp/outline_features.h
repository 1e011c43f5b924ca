#pragma once

#include <QJsonArray>

#include "check/lsp/story_view.h"

// textDocument/documentSymbol: one symbol a dialog, "N: first words", over
// its section.
QJsonArray DocumentSymbols(const StoryView& story);

// textDocument/foldingRange: one range a section of more than one line.
QJsonArray FoldingRanges(const StoryView& story);

// The message a dialog's section gives: from the table when the player reads
// the dialog, else as the section writes it.
std::string SectionMessage(const StoryView& story, const OutlineSection& section);
