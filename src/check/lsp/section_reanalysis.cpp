#include "check/lsp/section_reanalysis.h"

std::optional<std::size_t> SectionInsideOf(const StoryAnalysis& analysis, const TextDocument& text,
                                           std::size_t begin, std::size_t end) {
    if (analysis.refusal || end < begin || end > text.Text().size()) {
        return std::nullopt;
    }
    const std::size_t first = text.LineOf(begin) + 1;
    const std::size_t last = text.LineOf(end) + 1;
    const std::vector<OutlineSection>& sections = analysis.outline.Sections();
    const OutlineSection* section = analysis.outline.SectionAround(first);
    if (section == nullptr || !section->dialog || !section->read || first <= section->line ||
        *section->dialog < 0 ||
        static_cast<std::size_t>(*section->dialog) >= analysis.check.dialogs.size()) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(section - sections.data());
    if (index + 1 < sections.size() && last >= sections[index + 1].line) {
        return std::nullopt;
    }
    return index;
}

bool ReanalyseSection(StoryAnalysis& analysis, const std::string& folder, const TextDocument& text,
                      std::size_t index, std::ptrdiff_t linesAdded) {
    const std::vector<OutlineSection>& sections = analysis.outline.Sections();
    if (analysis.refusal || index >= sections.size() || !sections[index].dialog) {
        return false;
    }
    const OutlineSection& section = sections[index];
    EditedSection edited;
    edited.dialog = *section.dialog;
    edited.header = section.line;
    const bool last = index + 1 == sections.size();
    edited.linesAdded = linesAdded;
    edited.lastLine =
        last ? text.LineCount()
             : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(sections[index + 1].line - 1) +
                                        linesAdded);
    const std::size_t begin = text.LineStart(section.line - 1);
    const std::size_t end = last ? text.Text().size() : text.LineStart(edited.lastLine);
    edited.text = text.Text().substr(begin, end - begin);
    StoryOutline fresh(text.MarkLength());
    if (!RecheckDialogSection(analysis.check, folder, edited, CheckOptions{}, &fresh)) {
        return false;
    }
    analysis.outline.ReplaceSection(index, fresh, linesAdded);
    return true;
}
