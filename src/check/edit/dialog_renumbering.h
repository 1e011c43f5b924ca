#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/finding.h"

// Gives dialogs of a story new numbers by rewriting its file's text, so that
// the story stays the same story: every answer leads to the same dialog as
// before, under that dialog's new number.
//
// Only two kinds of bytes change: the digits of a dialog section's header
// ("[Dialog17]" becomes "[Dialog3]"), and the value of a firstDirection to
// fourthDirection entry that the player reads and that leads to a dialog (its
// quotes kept; a value written "$1F" comes back in decimal). Everything else
// stays byte for byte: comments, blank lines, spacing, letter case, line
// ends, the byte-order mark and the encoding (UTF-8 or UTF-16).
//
// Nothing is rewritten, and the result carries errors with line numbers
// instead, when:
// - two sections carry one dialog number ("duplicate-dialog");
// - a direction leads to a number that no dialog section has
//   ("dangling-direction");
// - the mapping would move the start of the story, dialog 0, or give two
//   dialogs one number ("start-moved", "number-taken");
// - the file's UTF-16 is not well formed, so it cannot come back byte for
//   byte ("not-well-formed");
// - the rewritten text, read back by the player's own reader, is not the
//   renamed story ("renumbering-bug": a fault of this tool).
// A direction whose text is no number (the player reads it as 0) is left as
// it is with a warning ("direction-not-a-number"); a rewritten direction that
// was not written in plain decimal gets a note ("direction-in-decimal").

// Old dialog number to new. Dialogs it does not name keep their numbers.
using DialogMapping = std::unordered_map<std::int32_t, std::int32_t>;

// A dialog section as the story file holds it: the first section of each
// number, in file order.
struct DialogSectionPlace {
    std::int32_t number = 0;
    std::size_t line = 0;  // of its header, 1-based
};

// Chooses the mapping once the story's dialogs are known; it may add errors
// (Severity::Error findings) to refuse the renumbering.
using DialogMappingRule = std::function<DialogMapping(
    const std::vector<DialogSectionPlace>& dialogs, Findings& findings)>;

// One replaced range of the decoded text (UTF-8, without the byte-order
// mark): what an editor applies to its buffer.
struct DialogNumberEdit {
    std::size_t line = 0;    // 1-based
    std::size_t offset = 0;  // bytes from the start of the decoded text
    std::size_t length = 0;  // bytes replaced
    std::string replacement;
};

struct DialogRenumbering {
    // The story file's new bytes; nothing when an error refuses the
    // renumbering. Equal to the input when nothing had to change.
    std::optional<std::string> bytes;
    // Errors, warnings and notes, sorted by line.
    Findings findings;
    std::vector<DialogNumberEdit> edits;
    // Every dialog's old number and its new one.
    DialogMapping applied;
    std::size_t dialogs = 0;
    std::size_t dialogsMoved = 0;
    std::size_t directionsRewritten = 0;
    // Whether whole sections were moved as well; the edits then describe
    // the numbers only, not the bytes.
    bool sectionsMoved = false;

    bool Refused() const { return !bytes.has_value(); }
    bool Changed() const { return !edits.empty() || sectionsMoved; }
};

// Applies the mapping the rule chooses to the bytes of a story file, which
// the caller keeps while it runs. Raises
// std::invalid_argument when the mapping names a number that no dialog
// section has or gives a number outside 0 to 2147483646, and the reader's
// "Unable to open file" error for a text of kIniSizeLimit (256 MiB) or more.
DialogRenumbering RenumberDialogs(std::string_view storyBytes, const DialogMappingRule& rule);

// The same with a mapping known beforehand (a rename: {{3, 7}}; a swap:
// {{3, 7}, {7, 3}}).
DialogRenumbering RenumberDialogs(std::string_view storyBytes, const DialogMapping& mapping);

// "renumbered 41 dialogs: 34 moved, 64 directions rewritten".
std::string RenumberingSummary(const DialogRenumbering& renumbering);
