// Arbitrary bytes as the story file: loading must survive them and give the
// table that reading the file a key at a time gives, a walk that follows every
// direction the story gives must stay inside the table, and the authors'
// checker must agree with the loader and place every finding on a line of the
// file by its id's rule. Whatever renumbering accepts must read, with the
// player's reader, as the same story renamed, and change no byte but the
// numbers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/edit/file_order.h"
#include "check/story_check.h"
#include "fuzz_folder.h"
#include "story/dialog_keys.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "story check failed: %s\n", what);
        std::abort();
    }
}

// The dialog an answer leads to, or nothing when it leads nowhere or outside
// the table, which the player must refuse.
const TdialogClass* Follow(const DialogTable& dialogs, std::int32_t direction) {
    if (direction <= 0 || static_cast<std::size_t>(direction) >= dialogs.size()) {
        return nullptr;
    }
    return &dialogs[static_cast<std::size_t>(direction)];
}

// Where the findings of an id stand.
enum class LineRule {
    OnText,       // on the line of the header, key or text it is about
    FirstHeader,  // at the first header, or line 1 when there is none
    FirstLine,    // at line 1: it is about the whole story folder
};

struct KnownId {
    std::string_view id;
    LineRule rule;
};

constexpr KnownId kKnownIds[] = {
    {"no-dialog0", LineRule::FirstHeader},
    {"unread-after-gap", LineRule::OnText},
    {"duplicate-section", LineRule::OnText},
    {"duplicate-key", LineRule::OnText},
    {"unknown-key", LineRule::OnText},
    {"key-before-section", LineRule::OnText},
    {"not-a-header", LineRule::OnText},
    {"line-not-read", LineRule::OnText},
    {"misnamed-dialog", LineRule::OnText},
    {"quotes-removed", LineRule::OnText},
    {"answer-number", LineRule::OnText},
    {"unused-media", LineRule::FirstLine},
    {"direction-not-number", LineRule::OnText},
    {"direction-outside", LineRule::OnText},
    {"direction-without-answer", LineRule::OnText},
    {"answer-leads-nowhere", LineRule::OnText},
    {"unreachable", LineRule::OnText},
    {"trapped", LineRule::OnText},
    {"flag-value", LineRule::OnText},
    {"text-encoding", LineRule::OnText},
    {"missing-media", LineRule::OnText},
    {"media-outside-folder", LineRule::OnText},
    {"picture-extension", LineRule::OnText},
    {"picture-unreadable", LineRule::OnText},
    {"music-name", LineRule::OnText},
    {"video-not-video", LineRule::OnText},
};

// Per physical line of the decoded story (from line 1), whether it holds more
// than blanks and control bytes, as the reader splits and trims lines.
std::vector<bool> LinesWithText(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        DecodeText(std::string(reinterpret_cast<const char*>(data), size)).utf8;
    std::vector<bool> lines(1, false);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            lines.push_back(false);
        } else if (static_cast<unsigned char>(c) > 0x20) {
            lines.back() = true;
        }
    }
    return lines;
}

void RequireOnItsLine(const Finding& finding, const std::vector<bool>& lines) {
    const KnownId* known = nullptr;
    for (const KnownId& candidate : kKnownIds) {
        if (candidate.id == finding.id) {
            known = &candidate;
        }
    }
    Require(known != nullptr, "a finding has a known id");
    Require(finding.line >= 1 && finding.line <= lines.size(), "a finding is on a line");
    switch (known->rule) {
        case LineRule::OnText:
            Require(lines[finding.line - 1], "a finding is on a line that holds text");
            break;
        case LineRule::FirstHeader:
            Require(finding.line == 1 || lines[finding.line - 1], "no-dialog0 is at a header");
            break;
        case LineRule::FirstLine:
            Require(finding.line == 1, "a finding about the folder is at line 1");
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(FuzzFolder());
    return 0;
}

// The table the loader reads in one pass is the story as the story file's
// rules read it a key at a time: dialog0, dialog1, ... while HasSection finds
// them, each key read with ReadText, ReadInteger or ReadFlag and its default.
void RequireTableReadsKeyByKey(const DialogTable& dialogs) {
    const IniDocument story = IniDocument::Open(kStoryFileName);
    std::size_t length = 0;
    while (length <= dialogs.size() &&
           story.HasSection(DialogSection(static_cast<std::int64_t>(length)))) {
        ++length;
    }
    Require(length == dialogs.size(), "the table ends before the first missing dialog");
    for (std::size_t j = 0; j < dialogs.size(); ++j) {
        const std::string section = DialogSection(static_cast<std::int64_t>(j));
        for (const DialogKey& key : kDialogKeys) {
            switch (key.kind) {
                case DialogKeyKind::Text:
                    Require(
                        dialogs[j].*key.text == story.ReadText(section, key.name, key.defaultText),
                        "a text is ReadText's");
                    break;
                case DialogKeyKind::Integer:
                    Require(dialogs[j].*key.integer ==
                                story.ReadInteger(section, key.name, key.defaultInteger),
                            "a direction is ReadInteger's");
                    break;
                case DialogKeyKind::Flag:
                    Require(
                        dialogs[j].*key.flag == story.ReadFlag(section, key.name, key.defaultFlag),
                        "a flag is ReadFlag's");
                    break;
            }
        }
    }
}

void RequireRenumberingKeepsTheStory(const std::uint8_t* data, std::size_t size) {
    const std::string before(reinterpret_cast<const char*>(data), size);
    const DialogRenumbering result = RenumberInFileOrder(before);
    if (result.Refused()) {
        return;
    }
    const IniDocument old = IniDocument::FromBytes("old.ini", before);
    const IniDocument renamed = IniDocument::FromBytes("new.ini", *result.bytes);
    Require(old.Encoding() == renamed.Encoding(), "the encoding stays");
    for (const auto& [from, to] : result.applied) {
        const TdialogClass a = ReadDialog(old, from);
        const TdialogClass b = ReadDialog(renamed, to);
        for (const DialogKey& key : kDialogKeys) {
            if (key.kind == DialogKeyKind::Text) {
                Require(a.*key.text == b.*key.text, "a renamed dialog keeps its texts");
            } else if (key.kind == DialogKeyKind::Flag) {
                Require(a.*key.flag == b.*key.flag, "a renamed dialog keeps its flag");
            }
        }
        for (const std::size_t key : kDirectionKeys) {
            const std::int32_t was = a.*kDialogKeys[key].integer;
            const auto target = result.applied.find(was);
            Require(b.*kDialogKeys[key].integer ==
                        (was == 0 || target == result.applied.end() ? was : target->second),
                    "an answer leads to its dialog's new number");
        }
    }
    if (old.Encoding() == TextEncoding::Utf8) {
        std::string rebuilt;
        std::size_t at = 0;
        for (const DialogNumberEdit& edit : result.edits) {
            Require(edit.offset >= at && edit.offset + edit.length <= before.size(),
                    "edits are in order and inside the text");
            rebuilt += before.substr(at, edit.offset - at) + edit.replacement;
            at = edit.offset + edit.length;
        }
        rebuilt += before.substr(at);
        Require(rebuilt == *result.bytes, "only the edited numbers change");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(kStoryFileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Require(static_cast<bool>(file), "the story file is written");
    }
    const std::optional<DialogTable> dialogs = LoadStory();
    Require(dialogs.has_value(), "an existing story file gives a table");
    RequireTableReadsKeyByKey(*dialogs);
    for (std::size_t j = 0; j < dialogs->size(); ++j) {
        const TdialogClass& dialog = (*dialogs)[j];
        Require(dialog.id == static_cast<std::int32_t>(j), "each dialog's id is its index");
        for (const std::int32_t direction : {dialog.firstDirection, dialog.secondDirection,
                                             dialog.thirdDirection, dialog.fourthDirection}) {
            if (const TdialogClass* next = Follow(*dialogs, direction)) {
                Require(next->id == direction, "a direction leads to its own dialog");
            }
        }
    }
    const StoryCheck check = CheckStory(".", {});
    Require(check.dialogs.size() == dialogs->size(), "the checker reads the loader's table");
    Require(check.graph.reachable.size() == dialogs->size(), "the graph covers the table");
    const std::vector<bool> lines = LinesWithText(data, size);
    for (const Finding& finding : check.findings) {
        RequireOnItsLine(finding, lines);
    }
    RequireRenumberingKeepsTheStory(data, size);
    return 0;
}
