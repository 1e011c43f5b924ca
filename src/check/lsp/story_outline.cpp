/*
 * Builds and keeps the outline of a story file as the INI reader reports each line. The outline
 * holds the reported lines with the spans of their parts, the sections with the first line of each
 * dialog key, and a map from dialog number to its first section. OnLine appends in reading order,
 * so both vectors stay sorted by line number, which the binary searches rely on. ReplaceSection
 * and ReplaceLinesAbove splice in the lines of a partial rereading and shift every later line by
 * the edit's delta.
 */
#include "check/lsp/story_outline.h"

#include <algorithm>

#include "story/story_loader.h"

namespace {

// part must view into line.text; its offset inside the text, added to the line's column, is its
// column.
LineSpan SpanOf(std::string_view part, const IniLine& line, std::size_t column) {
    return {column + static_cast<std::size_t>(part.data() - line.text.data()), part.size()};
}

}  // namespace

bool IsDirectionKey(std::size_t key) {
    return std::find(kDirectionKeys.begin(), kDirectionKeys.end(), key) != kDirectionKeys.end();
}

const char* MediaFolderOfKey(std::size_t key) {
    if (key == DialogKeyIndex("image")) {
        return "pictures";
    }
    if (key == DialogKeyIndex("music")) {
        return "music";
    }
    return key == DialogKeyIndex("video") ? "video" : nullptr;
}

void StoryOutline::OnLine(const IniLine& line) {
    OutlineLine seen;
    seen.number = line.number;
    seen.kind = line.kind;
    const std::size_t column = line.column + (line.number == 1 ? markLength_ : 0);
    seen.text = {column, line.text.size()};
    if (line.kind == IniLineKind::Header) {
        seen.name = SpanOf(line.name, line, column);
        OutlineSection section;
        section.line = line.number;
        section.lastLine = line.number;
        section.keys.fill(kNoLine);
        section.dialog = DialogNumberOf(line.name);
        if (section.dialog) {
            // try_emplace keeps only the first section of each number; a later duplicate gets read
            // false and stays out of the map.
            section.read = dialogs_.try_emplace(*section.dialog, sections_.size()).second;
        }
        sections_.push_back(section);
        inSection_ = true;
    } else if (line.kind == IniLineKind::CommentBlock || line.kind == IniLineKind::Dropped) {
        // A comment block or dropped line ends the current section, and lines from there until the
        // next header belong to no section.
        inSection_ = false;
    }
    if (inSection_) {
        seen.section = sections_.size() - 1;
        OutlineSection& section = sections_.back();
        // lastLine follows each line seen in the section, so it ends on the section's last
        // reported line.
        section.lastLine = line.number;
        if (line.kind == IniLineKind::Key) {
            seen.dialogKey = FindDialogKey(line.key);
            // Only the first entry of each dialog key is recorded.
            if (seen.dialogKey && section.keys[*seen.dialogKey] == kNoLine) {
                section.keys[*seen.dialogKey] = line.number;
            }
        }
    }
    if (line.kind == IniLineKind::Key) {
        seen.key = SpanOf(line.key, line, column);
    }
    if (line.kind == IniLineKind::Key || line.kind == IniLineKind::Bare) {
        seen.value = SpanOf(line.value, line, column);
    }
    lines_.push_back(seen);
}

const OutlineLine* StoryOutline::LineAt(std::size_t number) const {
    const auto found = std::lower_bound(
        lines_.begin(), lines_.end(), number,
        [](const OutlineLine& line, std::size_t wanted) { return line.number < wanted; });
    // nullptr for a line the reader did not report.
    return found != lines_.end() && found->number == number ? &*found : nullptr;
}

const OutlineLine* StoryOutline::LineAt(std::size_t number, std::size_t& from) const {
    // A hint past the end, or past the wanted number, restarts the search at the first line.
    if (from >= lines_.size() || lines_[from].number > number) {
        from = 0;
    }
    // Steps growing twice as long up to a line at or past the number, then
    // a search within the last step.
    std::size_t step = 1;
    while (from + step < lines_.size() && lines_[from + step].number < number) {
        from += step;
        step *= 2;
    }
    const auto last =
        lines_.begin() + static_cast<std::ptrdiff_t>(std::min(from + step + 1, lines_.size()));
    const auto found = std::lower_bound(
        lines_.begin() + static_cast<std::ptrdiff_t>(from), last, number,
        [](const OutlineLine& line, std::size_t wanted) { return line.number < wanted; });
    // from is left at the found position, so the next, larger number starts its search there.
    from = static_cast<std::size_t>(found - lines_.begin());
    return found != lines_.end() && found->number == number ? &*found : nullptr;
}

const OutlineSection* StoryOutline::SectionAround(std::size_t number) const {
    // upper_bound finds the first header after the line. The one before it is the line's section,
    // and there is none above the first header.
    const auto after = std::upper_bound(
        sections_.begin(), sections_.end(), number,
        [](std::size_t wanted, const OutlineSection& section) { return wanted < section.line; });
    if (after == sections_.begin()) {
        return nullptr;
    }
    const OutlineSection& section = *std::prev(after);
    // A leading comment block or dropped lines never follow a header, so
    // every line after a header belongs to the last header before it.
    return &section;
}

const OutlineSection* StoryOutline::Dialog(std::int32_t number) const {
    const auto found = dialogs_.find(number);
    return found == dialogs_.end() ? nullptr : &sections_[found->second];
}

void StoryOutline::ReplaceSection(std::size_t index, const StoryOutline& fresh,
                                  std::ptrdiff_t linesAdded) {
    OutlineSection& section = sections_[index];
    // fresh must hold at least one section. Only its last line and key lines are taken, while this
    // section's header line and dialog stay.
    const OutlineSection& read = fresh.sections_.front();
    section.lastLine = read.lastLine;
    section.keys = read.keys;
    // The replaced lines run from this section's header up to the next section's header.
    ReplaceLines(section.line, index, fresh, index + 1, linesAdded);
}

void StoryOutline::ReplaceLinesAbove(const StoryOutline& fresh, std::ptrdiff_t linesAdded) {
    ReplaceLines(1, std::nullopt, fresh, 0, linesAdded);
}

void StoryOutline::ReplaceLines(std::size_t firstLine, std::optional<std::size_t> section,
                                const StoryOutline& fresh, std::size_t next,
                                std::ptrdiff_t linesAdded) {
    const auto byNumber = [](const OutlineLine& line, std::size_t wanted) {
        return line.number < wanted;
    };
    const auto first = std::lower_bound(lines_.begin(), lines_.end(), firstLine, byNumber);
    auto after = next == sections_.size()
                     ? lines_.end()
                     : std::lower_bound(first, lines_.end(), sections_[next].line, byNumber);
    std::vector<OutlineLine> lines = fresh.lines_;
    for (OutlineLine& line : lines) {
        line.section = section;
    }
    // With equal counts the fresh lines overwrite the old ones in place. Otherwise the old range
    // is erased and the fresh one inserted, and after points past the inserted lines either way.
    if (after - first == static_cast<std::ptrdiff_t>(lines.size())) {
        after = std::move(lines.begin(), lines.end(), first);
    } else {
        const auto at = lines_.erase(first, after);
        after = lines_.insert(at, std::make_move_iterator(lines.begin()),
                              std::make_move_iterator(lines.end())) +
                static_cast<std::ptrdiff_t>(lines.size());
    }
    if (linesAdded == 0) {
        return;
    }
    const auto move = [linesAdded](std::size_t& line) {
        line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line) + linesAdded);
    };
    // Lines after the replaced range shift, and so do the later sections' header and last lines
    // and their recorded keys; kNoLine is left as it is.
    for (; after != lines_.end(); ++after) {
        move(after->number);
    }
    for (std::size_t later = next; later < sections_.size(); ++later) {
        move(sections_[later].line);
        move(sections_[later].lastLine);
        for (std::size_t& key : sections_[later].keys) {
            if (key != kNoLine) {
                move(key);
            }
        }
    }
}
