/*
 * Turns the list of dialog sections into a mapping by their place in the file, and refuses with a
 * start-moved error when dialog 0 is missing or is not the first section. RenumberInFileOrder
 * hands FileOrderMapping to RenumberDialogs as the rule it calls once the sections are known.
 * RefuseWithoutStart is shared with the reading-order mapping so both refuse a story without a
 * start alike.
 */
#include "check/edit/file_order.h"

#include <algorithm>
#include <utility>

DialogMapping FileOrderMapping(const std::vector<DialogSectionPlace>& dialogs, Findings& findings) {
    if (dialogs.empty()) {
        return {};
    }
    const auto start = std::find_if(dialogs.begin(), dialogs.end(),
                                    [](const DialogSectionPlace& d) { return d.number == 0; });
    // Checked before start is used: when no section is dialog 0, start is end() and the message
    // below could not name its line.
    if (RefuseWithoutStart(dialogs, findings)) {
        return {};
    }
    const DialogSectionPlace& first = dialogs.front();
    const std::string firstName = "[dialog" + std::to_string(first.number) + "]";
    // Position 0 becomes the new dialog 0, so dialog 0 must already be first; sections 5, 0, 2
    // would otherwise make 5 the start.
    if (start != dialogs.begin()) {
        findings.push_back({first.line, Severity::Error, "start-moved",
                            firstName + " stands above [dialog0] at line " +
                                std::to_string(start->line) +
                                ", so numbering in file order would make it the start of the "
                                "story: move [dialog0] above it"});
        return {};
    }
    DialogMapping mapping;
    mapping.reserve(dialogs.size());
    // The position is the new number: sections 0, 4, 9 give 0→0, 4→1, 9→2.
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        mapping.emplace(dialogs[i].number, static_cast<std::int32_t>(i));
    }
    return mapping;
}

bool RefuseWithoutStart(const std::vector<DialogSectionPlace>& dialogs, Findings& findings) {
    const bool hasStart = std::any_of(dialogs.begin(), dialogs.end(),
                                      [](const DialogSectionPlace& d) { return d.number == 0; });
    // An empty list gets no refusal here, so callers return an empty mapping for it on their own.
    if (hasStart || dialogs.empty()) {
        return false;
    }
    findings.push_back({dialogs.front().line, Severity::Error, "start-moved",
                        "the story has no [dialog0], where the player starts it; renumbering "
                        "would make [dialog" +
                            std::to_string(dialogs.front().number) +
                            "], the first dialog in the file, the start"});
    return true;
}

DialogRenumbering RenumberInFileOrder(std::string_view storyBytes) {
    return RenumberDialogs(storyBytes, FileOrderMapping);
}
