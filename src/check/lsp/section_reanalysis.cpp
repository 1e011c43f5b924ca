/*
 * Decides whether an edit stays inside one part of an analysed story and, if so, rereads only that
 * part. EditedPartOf is asked before the edit with byte offsets and maps them either to the lines
 * above the first header or to one section that reads alone. ReanalysePart comes after the edit
 * with the new text and the line delta. It cuts out that part's lines and rechecks them into a
 * fresh outline. The fresh lines are then spliced into the stored outline, which shifts every
 * later line.
 */
#include "check/lsp/section_reanalysis.h"

namespace {

// Whether reading a section alone tells about its lines: the first section
// of a dialog of the table, or one no dialog is read from. A later section
// of a dialog number would read alone as the first one.
bool ReadsAlone(const StoryAnalysis& analysis, const OutlineSection& section) {
    // A section whose name is no dialog number is rechecked as unread lines.
    if (!section.dialog) {
        return true;
    }
    // A later section of a repeated number, or one whose number lies outside the check's dialog
    // table, cannot be reread alone.
    return section.read && *section.dialog >= 0 &&
           static_cast<std::size_t>(*section.dialog) < analysis.check.dialogs.size();
}

// The last line before the header of section next (or the file's last line
// after the last section), after an edit above it that added so many lines.
std::size_t LastLineBefore(const std::vector<OutlineSection>& sections, std::size_t next,
                           const TextDocument& text, std::ptrdiff_t linesAdded) {
    // next equal to the section count means no header follows, so the part runs to the text's last
    // line.
    if (next == sections.size()) {
        return text.LineCount();
    }
    // This is the next header's old line shifted by the delta: a header at 20 with 3 lines added
    // gives 22.
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(sections[next].line - 1) +
                                    linesAdded);
}

// The text from the start of line first (from 1) to the end of line last.
std::string LinesOf(const TextDocument& text, std::size_t first, std::size_t last) {
    const std::size_t begin = text.LineStart(first - 1);
    // LineStart(last) is where the line after last begins, so the part keeps last's line break.
    // Past the final line, the text's end is used.
    const std::size_t end = last >= text.LineCount() ? text.Text().size() : text.LineStart(last);
    return text.Text().substr(begin, end - begin);
}

bool ReanalyseLinesAbove(StoryAnalysis& analysis, const std::string& folder,
                         const TextDocument& text, std::ptrdiff_t linesAdded) {
    EditedUnreadLines edited;
    edited.linesAdded = linesAdded;
    // Passing 0 as next ends the part just before the first header.
    edited.lastLine = LastLineBefore(analysis.outline.Sections(), 0, text, linesAdded);
    edited.text = LinesOf(text, 1, edited.lastLine);
    StoryOutline fresh(text.MarkLength());
    // When the recheck declines, the outline is left as it was, and the caller falls back to a
    // full analysis.
    if (!RecheckUnreadLines(analysis.check, folder, edited, &fresh)) {
        return false;
    }
    analysis.outline.ReplaceLinesAbove(fresh, linesAdded);
    return true;
}

bool ReanalyseSection(StoryAnalysis& analysis, const std::string& folder, const TextDocument& text,
                      std::size_t index, std::ptrdiff_t linesAdded) {
    const std::vector<OutlineSection>& sections = analysis.outline.Sections();
    const OutlineSection& section = sections[index];
    const std::size_t lastLine = LastLineBefore(sections, index + 1, text, linesAdded);
    StoryOutline fresh(text.MarkLength());
    bool reread = false;
    // A dialog section is rechecked under its number and header line; any other section as unread
    // lines below its header.
    if (section.dialog) {
        EditedSection edited;
        edited.dialog = *section.dialog;
        edited.header = section.line;
        edited.lastLine = lastLine;
        edited.linesAdded = linesAdded;
        edited.text = LinesOf(text, section.line, lastLine);
        reread = RecheckDialogSection(analysis.check, folder, edited, CheckOptions{}, &fresh);
    } else {
        EditedUnreadLines edited;
        edited.header = section.line;
        edited.lastLine = lastLine;
        edited.linesAdded = linesAdded;
        edited.text = LinesOf(text, section.line, lastLine);
        reread = RecheckUnreadLines(analysis.check, folder, edited, &fresh);
    }
    // Only a successful reread replaces the section's lines and shifts those after it.
    if (reread) {
        analysis.outline.ReplaceSection(index, fresh, linesAdded);
    }
    return reread;
}

}  // namespace

std::optional<EditedPart> EditedPartOf(const StoryAnalysis& analysis, const TextDocument& text,
                                       std::size_t begin, std::size_t end) {
    const std::vector<OutlineSection>& sections = analysis.outline.Sections();
    // There is no partial path for a refused analysis, a reversed or out-of-range byte range, or a
    // story without sections.
    if (analysis.refusal || end < begin || end > text.Text().size() || sections.empty()) {
        return std::nullopt;
    }
    // LineOf counts from 0, and adding 1 matches the outline's line numbers.
    const std::size_t first = text.LineOf(begin) + 1;
    const std::size_t last = text.LineOf(end) + 1;
    // An edit ending above the first header touches only the lines above it.
    if (last < sections.front().line) {
        return EditedPart{};
    }
    const OutlineSection* section = analysis.outline.SectionAround(first);
    if (section == nullptr || first <= section->line || !ReadsAlone(analysis, *section)) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(section - sections.data());
    // An edit reaching the next header's line spans two parts.
    if (index + 1 < sections.size() && last >= sections[index + 1].line) {
        return std::nullopt;
    }
    return EditedPart{index};
}

bool ReanalysePart(StoryAnalysis& analysis, const std::string& folder, const TextDocument& text,
                   const EditedPart& part, std::ptrdiff_t linesAdded) {
    if (analysis.refusal || analysis.outline.Sections().empty()) {
        return false;
    }
    if (!part.section) {
        return ReanalyseLinesAbove(analysis, folder, text, linesAdded);
    }
    if (*part.section >= analysis.outline.Sections().size()) {
        return false;
    }
    return ReanalyseSection(analysis, folder, text, *part.section, linesAdded);
}
