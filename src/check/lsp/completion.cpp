/*
 * Answers completion requests on a story file by looking at the request's line. Left of the first
 * "=" on the line, or on a line with none, it offers the dialog keys that the enclosing dialog
 * section still lacks. Right of the "=", the key written there decides: direction keys get every
 * dialog number with the first words of its message, and keys with a media folder get the files
 * below that folder. Every item carries a text edit over the trimmed key or value part of the
 * line, so accepting it replaces what was already typed there.
 */
#include "check/lsp/completion.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "presentation/media_names.h"
#include "story/dialog_keys.h"
#include "story/ini_document.h"

namespace {

constexpr std::size_t kFileLimit = 5000;
constexpr std::size_t kDetailBytes = 60;
// These are the protocol's CompletionItemKind numbers for Property, Reference and File.
constexpr int kKindProperty = 10;
constexpr int kKindReference = 18;
constexpr int kKindFile = 17;

// The part of line from begin to end without the blanks at either end.
LineSpan TrimmedSpan(std::string_view line, std::size_t begin, std::size_t end) {
    // Clamping end keeps a too-large end inside the line. Bytes up to 0x20 count as blanks, so
    // control characters are trimmed too. For "  key = 3" with begin 0 and end 6, the result is
    // column 2 and length 3.
    end = std::min(end, line.size());
    while (begin < end && static_cast<unsigned char>(line[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 0x20) {
        --end;
    }
    return {begin, end - begin};
}

QJsonObject Item(const StoryView& story, std::size_t number, LineSpan replaced,
                 const std::string& label, const std::string& newText, int kind) {
    return {{"label", QString::fromStdString(label)},
            {"kind", kind},
            {"textEdit", QJsonObject{{"range", story.Range(number, replaced)},
                                     {"newText", QString::fromStdString(newText)}}}};
}

void AddKeys(const StoryView& story, std::size_t number, std::string_view line, QJsonArray& items) {
    const OutlineSection* section = story.Outline().SectionAround(number);
    // No keys are offered outside a dialog section or on the section's header line itself.
    if (section == nullptr || !section->dialog || number == section->line) {
        return;
    }
    const std::size_t equals = line.find('=');
    const LineSpan replaced =
        TrimmedSpan(line, 0, equals == std::string_view::npos ? line.size() : equals);
    // A key already written on another line of the section is skipped. A key written on this very
    // line stays offered, so retyping it still completes. Without an "=" the inserted text also
    // carries " = ", so the value can follow.
    for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
        const std::size_t written = section->keys[k];
        if (written != kNoLine && written != number) {
            continue;
        }
        const std::string key(kDialogKeys[k].name);
        items.append(Item(story, number, replaced, key,
                          equals == std::string_view::npos ? key + " = " : key, kKindProperty));
    }
}

void AddDialogs(const StoryView& story, std::size_t number, LineSpan replaced, QJsonArray& items) {
    const DialogTable& dialogs = story.Dialogs();
    // Index 0 of the table is never offered.
    for (std::size_t d = 1; d < dialogs.size(); ++d) {
        const std::string label = std::to_string(d);
        QJsonObject item = Item(story, number, replaced, label, label, kKindReference);
        item["detail"] = QString::fromStdString(FirstWords(dialogs[d].message, kDetailBytes));
        char order[24];
        // The number is zero-padded to ten digits so that clients comparing sortText as strings
        // put 2 before 10; dialog 7 sorts as "0000000007".
        std::snprintf(order, sizeof order, "%010zu", d);
        item["sortText"] = order;
        items.append(item);
    }
}

void AddFiles(const StoryView& story, std::size_t number, LineSpan replaced, const char* folder,
              QJsonArray& items) {
    // At most kFileLimit names are listed, which keeps a huge media folder from flooding the
    // reply.
    for (const std::string& name : FilesBelow(MediaPath(story.folder, folder), kFileLimit)) {
        items.append(Item(story, number, replaced, name, name, kKindFile));
    }
}

}  // namespace

std::vector<std::string> FilesBelow(const std::string& folder, std::size_t limit) {
    std::vector<std::string> names;
    std::error_code error;
    namespace fs = std::filesystem;
    // Errors land in error instead of throwing. A missing folder gives no names, and folders
    // without permission are skipped.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    // The walk stops at the first error, at its end, or once limit names are collected. When the
    // limit is hit, which names are kept depends on the walk order, because sorting only comes
    // afterwards.
    for (; !error && walk != fs::recursive_directory_iterator() && names.size() < limit;
         walk.increment(error)) {
        if (walk->is_regular_file(error)) {
            // A file "a/b.png" under the folder yields "a/b.png", and generic_string writes "/" on
            // every platform.
            names.push_back(walk->path().lexically_relative(folder).generic_string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

QJsonArray Completions(const StoryView& story, const QJsonObject& position) {
    QJsonArray items;
    const auto [number, column] = story.LineAndColumn(position);
    // LineAndColumn counts lines from 1 and the text counts them from 0.
    const std::string_view line = story.text.Line(number - 1);
    const std::size_t equals = line.find('=');
    // A cursor at or before the "=" column still counts as being on the key.
    if (equals == std::string_view::npos || column <= equals) {
        AddKeys(story, number, line, items);
        return items;
    }
    const OutlineSection* section = story.Outline().SectionAround(number);
    const LineSpan keySpan = TrimmedSpan(line, 0, equals);
    const std::optional<std::size_t> key =
        FindDialogKey(line.substr(keySpan.column, keySpan.length));
    // Values are completed only for a recognised key inside a dialog section.
    if (section == nullptr || !section->dialog || !key) {
        return items;
    }
    // The range is the trimmed text after "=", so the whole current value is replaced.
    const LineSpan replaced = TrimmedSpan(line, equals + 1, line.size());
    if (IsDirectionKey(*key)) {
        AddDialogs(story, number, replaced, items);
    } else if (const char* folder = MediaFolderOfKey(*key)) {
        AddFiles(story, number, replaced, folder, items);
    }
    return items;
}
