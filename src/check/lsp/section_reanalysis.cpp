#include "check/lsp/section_reanalysis.h"

namespace {

bool HoldsLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::optional<std::size_t> SectionInsideOf(const StoryAnalysis& analysis, const TextDocument& text,
                                           std::size_t begin, std::size_t end,
                                           std::string_view with) {
    if (analysis.refusal || end < begin || end > text.Text().size()) {
        return std::nullopt;
    }
    const std::string_view replaced = std::string_view(text.Text()).substr(begin, end - begin);
    if (HoldsLineEnd(replaced) || HoldsLineEnd(with)) {
        return std::nullopt;
    }
    // A CR before the edit and an LF after it would become one line end.
    const std::string& all = text.Text();
    if (begin > 0 && all[begin - 1] == '\r' && end < all.size() && all[end] == '\n') {
        return std::nullopt;
    }
    const std::size_t number = text.LineOf(begin) + 1;
    const std::vector<OutlineSection>& sections = analysis.outline.Sections();
    const OutlineSection* section = analysis.outline.SectionAround(number);
    if (section == nullptr || !section->dialog || !section->read || number <= section->line ||
        *section->dialog < 0 ||
        static_cast<std::size_t>(*section->dialog) >= analysis.check.dialogs.size()) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(section - sections.data());
    if (index + 1 < sections.size() && number >= sections[index + 1].line) {
        return std::nullopt;
    }
    return index;
}

bool ReanalyseSection(StoryAnalysis& analysis, const std::string& folder, const TextDocument& text,
                      std::size_t index) {
    const std::vector<OutlineSection>& sections = analysis.outline.Sections();
    if (analysis.refusal || index >= sections.size() || !sections[index].dialog) {
        return false;
    }
    const OutlineSection& section = sections[index];
    EditedSection edited;
    edited.dialog = *section.dialog;
    edited.header = section.line;
    const bool last = index + 1 == sections.size();
    edited.lastLine = last ? text.LineCount() : sections[index + 1].line - 1;
    const std::size_t begin = text.LineStart(section.line - 1);
    const std::size_t end = last ? text.Text().size() : text.LineStart(edited.lastLine);
    edited.text = text.Text().substr(begin, end - begin);
    StoryOutline fresh(text.MarkLength());
    if (!RecheckDialogSection(analysis.check, folder, edited, CheckOptions{}, &fresh)) {
        return false;
    }
    analysis.outline.ReplaceSection(index, fresh);
    return true;
}
