/*
 * Renumbers dialogs in the order a reader meets them, then moves the dialog sections so the file
 * reads in number order. RenumberInReadingOrder parses the original bytes once and lets
 * RenumberDialogs call ReadingOrderMapping on that parse. It then parses the rewritten bytes with
 * a SectionStarts observer to find where each dialog section begins. If those starts are not
 * sorted, InNumberOrder cuts the text into one piece per section and stable-sorts the pieces, the
 * result is encoded and parsed once more, and SameRecords must find every dialog unchanged or the
 * bytes are withdrawn.
 */
#include "check/edit/reading_order.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "check/edit/file_order.h"
#include "story/dialog_keys.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"

namespace {

// Dialog 0, the dialogs its answers reach breadth first, then the rest in
// file order, as positions.
DialogMapping ReadingOrderMapping(const IniDocument& story,
                                  const std::vector<DialogSectionPlace>& dialogs,
                                  Findings& findings) {
    // Without dialog 0 there is nothing to start the walk from, so it refuses as file order does.
    if (dialogs.empty() || RefuseWithoutStart(dialogs, findings)) {
        return {};
    }
    // Only directions to numbers that have a section are followed, since the mapping may name no
    // number without one.
    std::unordered_set<std::int32_t> present;
    for (const DialogSectionPlace& dialog : dialogs) {
        present.insert(dialog.number);
    }
    DialogMapping mapping;
    // place gives a number the next free position and says whether it was new, so each dialog is
    // queued and numbered once: if dialog 0's answers lead to 7, 3, 7, then 7→1, 3→2 and the
    // second 7 is skipped.
    const auto place = [&](std::int32_t number) {
        return mapping.emplace(number, static_cast<std::int32_t>(mapping.size())).second;
    };
    std::deque<std::int32_t> pending = {0};
    place(0);
    while (!pending.empty()) {
        // Read from the original parse, so the directions are old numbers.
        const TdialogClass dialog = ReadDialog(story, pending.front());
        pending.pop_front();
        for (const std::size_t key : kDirectionKeys) {
            // A direction of 0 is skipped: dialog 0 is already placed, and a direction that is no
            // number also reads as 0.
            const std::int32_t to = dialog.*kDialogKeys[key].integer;
            if (to != 0 && present.count(to) != 0 && place(to)) {
                pending.push_back(to);
            }
        }
    }
    // Dialogs no answer reaches take the remaining positions in file order; already placed ones
    // are ignored by emplace.
    for (const DialogSectionPlace& dialog : dialogs) {
        place(dialog.number);
    }
    return mapping;
}

// Where each dialog section begins, with the comment lines right above its
// header, in file order.
class SectionStarts : public IniLineObserver {
  public:
    // A comment run is remembered by its first line only; any other line the observer sees ends
    // the run, so comments parted from a header by another line stay behind.
    void OnLine(const IniLine& line) override {
        if (line.kind == IniLineKind::Comment) {
            if (!commentRun_) {
                commentRun_ = line.text.data();
            }
            return;
        }
        if (line.kind == IniLineKind::Header) {
            if (const std::optional<std::int32_t> number = DialogNumberOf(line.name)) {
                // The section starts at the first comment of the run right above it, or else at
                // the header itself.
                starts.push_back({*number, commentRun_ ? *commentRun_ : line.text.data()});
            }
        }
        commentRun_.reset();
    }

    struct Start {
        std::int32_t number = 0;
        const char* at = nullptr;  // the first byte of the line, after its blanks
    };
    std::vector<Start> starts;

  private:
    // Holds the first byte of the current comment run, and is empty when the last line seen was
    // not a comment.
    std::optional<const char*> commentRun_;
};

// The first line end the text uses, for a last section that has none.
std::string_view LineEndOf(std::string_view text) {
    // A text with no line end falls back to CRLF.
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) {
        return "\r\n";
    }
    // CRLF is taken as one two-byte line end; a lone CR or LF as one byte.
    return text.substr(at, text.compare(at, 2, "\r\n") == 0 ? 2 : 1);
}

// The sections of the text in the order of their numbers.
std::string InNumberOrder(std::string_view text, std::vector<SectionStarts::Start> starts) {
    // Steps back to the start of the line, so blanks in front of a header or comment travel with
    // the section.
    const auto lineStart = [&](const char* at) {
        std::size_t offset = static_cast<std::size_t>(at - text.data());
        while (offset > 0 && text[offset - 1] != '\n' && text[offset - 1] != '\r') {
            --offset;
        }
        return offset;
    };
    struct Piece {
        std::int32_t number;
        std::string_view bytes;
    };
    std::vector<Piece> pieces;
    // Whatever stands before the first section's line stays on top; with no sections the whole
    // text is that head.
    const std::size_t first = starts.empty() ? text.size() : lineStart(starts.front().at);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t begin = lineStart(starts[i].at);
        // Each piece runs to the start of the next dialog's line, so non-dialog sections in
        // between move with the dialog above them; the last piece runs to the end of the text.
        const std::size_t end = i + 1 < starts.size() ? lineStart(starts[i + 1].at) : text.size();
        pieces.push_back({starts[i].number, text.substr(begin, end - begin)});
    }
    // Stable, so pieces with equal numbers keep their file order; pieces numbered 2, 0, 1 come out
    // 0, 1, 2.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.number < b.number; });
    std::string out(text.substr(0, first));
    // The two extra bytes leave room for the one CRLF that may be added.
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        out.append(pieces[i].bytes);
        // The last piece of the file may lack a line end; between pieces one is added in the
        // text's own style so the next header does not join its last line.
        const char last = pieces[i].bytes.empty() ? '\n' : pieces[i].bytes.back();
        if (i + 1 < pieces.size() && last != '\n' && last != '\r') {
            out.append(LineEndOf(text));
        }
    }
    return out;
}

// Compares every field of two dialog records by the kind each key declares: text, integer or flag.
bool SameRecords(const TdialogClass& a, const TdialogClass& b) {
    for (const DialogKey& key : kDialogKeys) {
        const bool same = key.kind == DialogKeyKind::Text      ? a.*key.text == b.*key.text
                          : key.kind == DialogKeyKind::Integer ? a.*key.integer == b.*key.integer
                                                               : a.*key.flag == b.*key.flag;
        if (!same) {
            return false;
        }
    }
    return true;
}

}  // namespace

DialogRenumbering RenumberInReadingOrder(std::string_view storyBytes) {
    // The mapping rule walks the answers in this parse of the original bytes.
    const IniDocument original = IniDocument::FromBytesInPlace(kStoryFileName, storyBytes);
    DialogRenumbering result = RenumberDialogs(
        storyBytes, [&](const std::vector<DialogSectionPlace>& dialogs, Findings& findings) {
            return ReadingOrderMapping(original, dialogs, findings);
        });
    if (result.Refused()) {
        return result;
    }
    SectionStarts sections;
    // Parsed again after renumbering to learn where the new numbers stand in the file.
    const IniDocument numbered = IniDocument::FromBytes(kStoryFileName, *result.bytes, &sections);
    const std::string_view text = numbered.Text();
    const bool inOrder =
        std::is_sorted(sections.starts.begin(), sections.starts.end(),
                       [](const auto& a, const auto& b) { return a.number < b.number; });
    // Already in number order: nothing moves and the result stands as RenumberDialogs made it.
    if (inOrder) {
        return result;
    }
    // Moves the decoded text and encodes it back in the file's own encoding.
    const std::string moved = EncodeText(InNumberOrder(text, sections.starts), numbered.Encoding());

    // The moved sections must read exactly as before.
    SectionStarts after;
    const IniDocument check = IniDocument::FromBytes(kStoryFileName, moved, &after);
    // A different count of section starts already fails; otherwise each dialog must read the same
    // values and be present alike.
    bool same = after.starts.size() == sections.starts.size();
    for (std::size_t i = 0; same && i < sections.starts.size(); ++i) {
        const std::int32_t number = sections.starts[i].number;
        same =
            SameRecords(ReadDialog(numbered, number), ReadDialog(check, number)) &&
            numbered.HasSection(DialogSection(number)) == check.HasSection(DialogSection(number));
    }
    if (!same) {
        result.findings.push_back({1, Severity::Error, "renumbering-bug",
                                   "moving the sections into reading order would change the "
                                   "story, so nothing was written: this is a fault of "
                                   "quillmere-check, please report it with the story file"});
        // Dropping the bytes makes the result count as refused.
        result.bytes.reset();
        return result;
    }
    // The edits still describe only the number changes; sectionsMoved tells the caller they no
    // longer locate bytes.
    result.bytes = moved;
    result.sectionsMoved = true;
    return result;
}
