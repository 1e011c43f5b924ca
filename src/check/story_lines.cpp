#include "check/story_lines.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "story/story_loader.h"

namespace {

constexpr std::string_view kDialogPrefix = "dialog";

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t FoldedDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Folded(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
    return folded;
}

std::optional<std::size_t> DialogKeyIndex(std::string_view key) {
    for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
        if (IniNamesMatch(key, kDialogKeys[k])) {
            return k;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> DialogNumberOf(std::string_view sectionName) {
    if (sectionName.size() <= kDialogPrefix.size() ||
        !IniNamesMatch(sectionName.substr(0, kDialogPrefix.size()), kDialogPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = sectionName.substr(kDialogPrefix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    if (number >= std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::string NearestName(std::string_view name, const std::vector<std::string>& names) {
    std::string nearest;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const std::string& known : names) {
        const std::size_t distance = FoldedDistance(name, known);
        if (distance < best) {
            best = distance;
            nearest = known;
        }
    }
    // A suggestion helps only when most of the name is right.
    const std::size_t allowed = std::max<std::size_t>(2, nearest.size() / 3);
    return best <= allowed ? nearest : std::string();
}

std::string NearestDialogKey(std::string_view key) {
    static const std::vector<std::string> keys(std::begin(kDialogKeys), std::end(kDialogKeys));
    return NearestName(key, keys);
}

const DialogLines* StoryLines::Dialog(std::int32_t number) const {
    const auto found = dialogs_.find(number);
    return found == dialogs_.end() ? nullptr : &found->second;
}

void StoryLines::Add(const IniLine& line, Severity severity, const char* id, std::string message) {
    findings_.push_back({line.number, severity, id, std::move(message)});
}

void StoryLines::OnLine(const IniLine& line) {
    const bool looksLikeHeader = line.kind != IniLineKind::Header && line.text.front() == '[';
    if (looksLikeHeader) {
        const std::size_t close = line.text.find(']');
        Add(line, Severity::Warning, "not-a-header",
            close == std::string_view::npos
                ? "this line has no closing \"]\", so it is no section header"
                : "text follows the closing \"]\", so this line is no section header; "
                  "what follows it belongs to the section above");
    }
    switch (line.kind) {
        case IniLineKind::Header:
            inCommentBlock_ = false;
            OnHeader(line);
            return;
        case IniLineKind::CommentBlock:
            inCommentBlock_ = true;
            return;
        case IniLineKind::Comment:
            return;
        case IniLineKind::Dropped:
        case IniLineKind::Key:
        case IniLineKind::Bare:
            break;
    }
    if (line.kind == IniLineKind::Dropped || inCommentBlock_) {
        if (!looksLikeHeader) {
            Add(line, Severity::Warning, "key-before-section",
                "this line stands above the first section header and is never read");
        }
        return;
    }
    if (line.kind == IniLineKind::Key) {
        OnKey(line);
    }
}

void StoryLines::OnHeader(const IniLine& line) {
    current_ = nullptr;
    currentName_.assign(line.name);
    const std::string shown = "[" + Printable(currentName_) + "]";
    std::size_t* first = nullptr;
    if (const std::optional<std::int32_t> number = DialogNumberOf(line.name)) {
        DialogLines& dialog = dialogs_[*number];
        if (dialog.header == 0) {
            dialog.header = line.number;
            current_ = &dialog;
            return;
        }
        first = &dialog.header;
    } else {
        if (line.name.empty() || line.name.front() == ';') {
            return;
        }
        const auto [found, added] = otherSections_.try_emplace(Folded(line.name), line.number);
        if (added) {
            return;
        }
        first = &found->second;
    }
    Add(line, Severity::Warning, "duplicate-section",
        shown + " is written again and never read; the first one is at line " +
            std::to_string(*first));
}

void StoryLines::OnKey(const IniLine& line) {
    if (current_ == nullptr) {
        return;
    }
    const std::string key(line.key);
    const std::optional<std::size_t> index = DialogKeyIndex(line.key);
    if (!index) {
        const std::string nearest = NearestDialogKey(line.key);
        Add(line, Severity::Warning, "unknown-key",
            Printable(key) + " is not a dialog key and is never read" +
                (nearest.empty() ? std::string() : "; did you mean " + nearest + "?"));
        return;
    }
    std::size_t& seen = current_->keys[*index];
    if (seen != 0) {
        Add(line, Severity::Warning, "duplicate-key",
            Printable(key) + " is written again in [" + Printable(currentName_) +
                "] and never read; the first one, at line " + std::to_string(seen) + ", counts");
        return;
    }
    seen = line.number;
}
