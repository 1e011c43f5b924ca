/*
 * Watches the reader classify each line of a story file and records, for each numbered dialog
 * section, the line of its first header and of each known key. It also warns of each line the
 * reader skips, misreads or reads twice. OnLine sends each line by its kind to OnHeader, OnKey or
 * OnBare. OnHeader sets current_, the entry that later keys fill, and leaves it null under any
 * section that is not a dialog's first, so that section's keys are not recorded. Entries are kept
 * by dialog number in blocks of 1024, made when first needed, with numbers far past the headers
 * read kept in a map; MoveLinesAfter shifts every kept line after an edit.
 */
#include "check/story_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "check/misnamed_dialog.h"
#include "check/name_distance.h"
#include "check/terminal_text.h"
#include "check/value_quotes.h"
#include "story/ascii_case.h"
#include "story/dialog_keys.h"
#include "story/story_loader.h"

namespace {

// The keys whose values are texts; the message and the answers are shown.
constexpr std::size_t kShownTextKeys[] = {DialogKeyIndex("message"), kAnswerKeys[0], kAnswerKeys[1],
                                          kAnswerKeys[2], kAnswerKeys[3]};

// Built at compile time so that IsShownText is one shift and mask; each key index must stay below
// 32, which the bound of 16 keys in the header ensures.
constexpr std::uint32_t kShownTextBits = [] {
    std::uint32_t bits = 0;
    for (const std::size_t k : kShownTextKeys) {
        bits |= 1U << k;
    }
    return bits;
}();

bool IsShownText(std::size_t key) {
    return (kShownTextBits >> key & 1U) != 0;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// memcpy reads the bytes at any alignment; the caller must have eight bytes at at (four for Four).
// Byte order does not matter, since the words are only compared for equality.
std::uint64_t Eight(const char* at) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

std::uint32_t Four(const char* at) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// Whether a and b hold the same bytes; a key is short enough to be compared
// in two overlapping words instead of through a call.
bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) {
        return false;
    }
    // The two words overlap so that together they cover every byte: for 11 bytes they are bytes 0
    // to 7 and bytes 3 to 10. Sizes below 4 and above 16 go through the ordinary comparison.
    if (size >= 8 && size <= 16) {
        return Eight(a.data()) == Eight(b.data()) &&
               Eight(a.data() + size - 8) == Eight(b.data() + size - 8);
    }
    if (size >= 4 && size < 8) {
        return Four(a.data()) == Four(b.data()) &&
               Four(a.data() + size - 4) == Four(b.data() + size - 4);
    }
    return a == b;
}

// An answer's key past the fourth ("fifthAnswer", "sixthDirection"): the
// kind of key it would be, or nothing.
std::optional<std::string_view> AnswerPastTheFourth(std::string_view key) {
    for (const std::string_view place : {"fifth", "sixth", "seventh", "eighth", "ninth", "tenth"}) {
        if (key.size() <= place.size() || !IniNamesMatch(key.substr(0, place.size()), place)) {
            continue;
        }
        for (const std::string_view kind : {"Answer", "Direction"}) {
            if (IniNamesMatch(key.substr(place.size()), kind)) {
                return kind;
            }
        }
    }
    return std::nullopt;
}

// The hint is appended straight to the message, so it carries its own leading ": " or "; ", or is
// empty; "sixthAnswer" gives ": a dialog has four answers, firstAnswer to fourthAnswer".
std::string UnknownKeyHint(std::string_view key) {
    if (const std::optional<std::string_view> kind = AnswerPastTheFourth(key)) {
        return ": a dialog has four answers, first" + std::string(*kind) + " to fourth" +
               std::string(*kind);
    }
    const std::string nearest = NearestDialogKey(key);
    return nearest.empty() ? std::string() : "; did you mean " + nearest + "?";
}

}  // namespace

// Only a strictly smaller FoldedDistance replaces the key kept, so ties go to the earlier key in
// table order. The allowance is a third of the suggested key's length but at least 2: a 7-letter
// key may be 2 edits away, and a 12-letter key 4.
std::string NearestDialogKey(std::string_view key) {
    std::string nearest;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const DialogKey& known : kDialogKeys) {
        // The distance is at least the difference in length: such a key
        // cannot be nearer than the nearest so far.
        const std::size_t apart = key.size() > known.name.size() ? key.size() - known.name.size()
                                                                 : known.name.size() - key.size();
        if (apart >= best) {
            continue;
        }
        const std::size_t distance = FoldedDistance(key, known.name);
        if (distance < best) {
            best = distance;
            nearest = known.name;
        }
    }
    // A suggestion helps only when most of the key is right.
    const std::size_t allowed = std::max<std::size_t>(2, nearest.size() / 3);
    return best <= allowed ? nearest : std::string();
}

// Dialog d stands in block d / 1024 at d % 1024, so dialog 2050 is entry 2 of block 2. An entry
// whose header is 0 is an unused slot, so the search goes on to the map. A negative number skips
// the blocks.
const DialogLines* StoryLines::Dialog(std::int32_t number) const {
    // Every dialog held has its header's line, which is never 0.
    const auto at = static_cast<std::size_t>(number);
    if (number >= 0 && at / kBlockSize < numbered_.size() && numbered_[at / kBlockSize]) {
        const DialogLines& held = (*numbered_[at / kBlockSize])[at % kBlockSize];
        if (held.header != 0) {
            return &held;
        }
    }
    const auto found = farNumbered_.find(number);
    return found == farNumbered_.end() ? nullptr : &found->second;
}

DialogLines* StoryLines::Find(std::int32_t number) {
    return const_cast<DialogLines*>(std::as_const(*this).Dialog(number));
}

// The bound grows with the headers read: after 10 headers, numbers below 4116 go into blocks and
// 100000 goes into the map. A negative number becomes a huge size_t, so it always lands in the
// map. Blocks are held by pointer, so growing numbered_ moves no entry and current_ stays valid.
// The caller must first check with Find that the number is new.
DialogLines& StoryLines::Insert(std::int32_t number) {
    // The flat array reaches past twice the headers read only by a little, so
    // that a header with a huge number costs no more than one with a small.
    constexpr std::size_t kSlack = 4096;
    const auto at = static_cast<std::size_t>(number);
    if (at >= 2 * headers_.size() + kSlack) {
        return farNumbered_[number];
    }
    const std::size_t block = at / kBlockSize;
    if (block >= numbered_.size()) {
        numbered_.resize(block + 1);
    }
    if (!numbered_[block]) {
        numbered_[block] = std::make_unique<DialogBlock>();
    }
    return (*numbered_[block])[at % kBlockSize];
}

void StoryLines::ReplaceDialog(std::int32_t number, const DialogLines& lines) {
    if (DialogLines* held = Find(number)) {
        *held = lines;
    }
}

void StoryLines::MoveLinesAfter(std::size_t line, std::ptrdiff_t by) {
    const auto move = [&](auto& at) {
        if (at > line) {
            at = static_cast<std::remove_reference_t<decltype(at)>>(
                static_cast<std::ptrdiff_t>(at) + by);
        }
    };
    const auto moveDialog = [&](DialogLines& dialog) {
        move(dialog.header);
        for (std::uint32_t& key : dialog.keys) {
            move(key);
        }
    };
    for (const std::unique_ptr<DialogBlock>& block : numbered_) {
        if (block) {
            for (DialogLines& dialog : *block) {
                moveDialog(dialog);
            }
        }
    }
    for (auto& [number, dialog] : farNumbered_) {
        moveDialog(dialog);
    }
    for (DialogHeader& header : headers_) {
        move(header.line);
    }
    for (auto& [number, at] : misnamed_) {
        move(at);
    }
    for (auto& [name, at] : otherSections_) {
        move(at);
    }
}

void StoryLines::Add(const IniLine& line, Severity severity, FindingId id, std::string message) {
    findings_.push_back({line.number, severity, id, std::move(message)});
}

// A line that starts with '[' but was not read as a header gets one not-a-header warning. It is
// then neither reported as never read nor explained as a bare line. Only a bare line keeps
// continuedKey_, so every bare line in a row after a message or an answer gets the continuation
// hint.
void StoryLines::OnLine(const IniLine& line) {
    const bool looksLikeHeader = line.kind != IniLineKind::Header && line.text.front() == '[';
    if (looksLikeHeader) {
        AddNotAHeader(line);
    }
    if (line.kind != IniLineKind::Bare || looksLikeHeader) {
        continuedKey_ = {};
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
            AddNeverRead(line);
        }
        return;
    }
    if (line.kind == IniLineKind::Key) {
        OnKey(line);
    } else if (!looksLikeHeader) {
        OnBare(line);
    }
}

void StoryLines::AddNotAHeader(const IniLine& line) {
    const std::size_t close = line.text.find(']');
    Add(line, Severity::Warning, "not-a-header",
        close == std::string_view::npos
            ? "this line has no closing \"]\", so it is no section header"
            : "text follows the closing \"]\", so this line is no section header; "
              "what follows it belongs to the section above");
}

void StoryLines::AddNeverRead(const IniLine& line) {
    Add(line, Severity::Warning, "key-before-section",
        "this line stands above the first section header and is never read");
}

// Each header ends the section before it: current_ goes null and the key guess starts over. A
// dialog's first header is recorded and becomes current_; any later header with that number is a
// duplicate that names the first one's line.
void StoryLines::OnHeader(const IniLine& line) {
    current_ = nullptr;
    nextKey_ = 0;
    currentName_.assign(line.name);
    const auto shown = [this] { return "[" + TerminalText(currentName_) + "]"; };
    std::size_t first = 0;
    if (const std::optional<std::int32_t> number = DialogNumberOf(line.name)) {
        if (const DialogLines* seen = Find(*number)) {
            first = seen->header;
        } else {
            DialogLines& dialog = Insert(*number);
            dialog.header = static_cast<std::uint32_t>(line.number);
            headers_.push_back({dialog.header, *number});
            current_ = &dialog;
            return;
        }
    } else {
        // Sections with an empty name or a name starting with ';' pass silently. A misnamed
        // section is warned about, the first line kept for each meant number, and is still counted
        // among the other sections. Their names are compared with ASCII letters folded, so
        // "[Intro]" after "[intro]" is a duplicate.
        if (line.name.empty() || line.name.front() == ';') {
            return;
        }
        if (const std::optional<MisnamedDialog> meant = MeantDialogOf(line.name)) {
            const std::string written = "[dialog" + std::to_string(meant->number) + "]";
            Add(line, Severity::Warning, "misnamed-dialog",
                shown() + " is not read as a dialog: " + meant->reason + "; write " + written +
                    " for dialog " + std::to_string(meant->number));
            misnamed_.try_emplace(meant->number, line.number);
        }
        const auto [found, added] = otherSections_.try_emplace(LowerAscii(line.name), line.number);
        if (added) {
            return;
        }
        first = found->second;
    }
    Add(line, Severity::Warning, "duplicate-section",
        shown() + " is written again and never read; the first one is at line " +
            std::to_string(first));
}

// Keys outside a recorded dialog section are not looked at. The guess is compared byte for byte,
// so any other spelling goes through FindDialogKey. An unknown key sets the guess back to the
// table's first key. A key seen before keeps its first line, which the duplicate warning names.
void StoryLines::OnKey(const IniLine& line) {
    if (current_ == nullptr) {
        return;
    }
    // Keys mostly follow each other in the table's order and spelling: the
    // key after the last one is tried first.
    const std::optional<std::size_t> index =
        nextKey_ < kDialogKeyCount && SameBytes(line.key, kDialogKeys[nextKey_].name)
            ? std::optional<std::size_t>(nextKey_)
            : FindDialogKey(line.key);
    nextKey_ = index ? *index + 1 : 0;
    if (!index) {
        AddUnknownKey(line);
        return;
    }
    std::uint32_t& seen = current_->keys[*index];
    if (seen != 0) {
        AddDuplicateKey(line, seen);
        return;
    }
    seen = static_cast<std::uint32_t>(line.number);
    if (line.value == "0" || line.value == "1") {
        current_->singleDigits = static_cast<std::uint16_t>(current_->singleDigits | 1U << *index);
    }
    // Only a value that begins and ends with one byte can lose quotes.
    if (line.value.size() >= 2 && line.value.front() == line.value.back()) {
        CheckQuotes(line, *index);
    }
    // Only the message and the four answers invite the continuation hint for the bare lines that
    // follow them.
    if (IsShownText(*index)) {
        continuedKey_ = kDialogKeys[*index].name;
        continuedLine_ = line.number;
    }
}

// Only the last unknown key's hint is kept: the same key again, with no other unknown key between,
// reuses the hint, and a different key replaces it.
void StoryLines::AddUnknownKey(const IniLine& line) {
    // A story tends to repeat one unknown key: its hint is found once.
    if (line.key != lastUnknownKey_) {
        lastUnknownKey_.assign(line.key);
        lastUnknownKeyHint_ = UnknownKeyHint(line.key);
    }
    Add(line, Severity::Warning, "unknown-key",
        TerminalText(line.key) + " is not a dialog key and is never read" + lastUnknownKeyHint_);
}

void StoryLines::AddDuplicateKey(const IniLine& line, std::uint32_t first) {
    Add(line, Severity::Warning, "duplicate-key",
        TerminalText(line.key) + " is written again in [" + TerminalText(currentName_) +
            "] and never read; the first one, at line " + std::to_string(first) + ", counts");
}

// Nothing is said when the key holds no text or when UnquotedIniValue keeps every byte; otherwise
// the warning comes only when TextMangledByQuotes finds a changed text to show.
void StoryLines::CheckQuotes(const IniLine& line, std::size_t key) {
    if (kDialogKeys[key].kind != DialogKeyKind::Text ||
        UnquotedIniValue(line.value).size() == line.value.size()) {
        return;
    }
    if (const std::optional<std::string> shown = TextMangledByQuotes(line.value)) {
        const char quote = line.value.front();
        Add(line, Severity::Warning, "quotes-removed",
            std::string(kDialogKeys[key].name) + " begins and ends with " +
                (quote == '"' ? "\"" : "'") + " and holds it inside too: the reader takes off " +
                "the outer pair and shows " + TerminalText(*shown));
    }
}

// The first explanation that fits wins: a leading '='; one word before a colon that is, or nearly
// is, a dialog key ("message: Hello"); a dialog key as the first word followed by a blank
// ("message Hello"); then the continuation of a shown text; else the general one. With no colon,
// before is empty and the third test is tried; a word before a colon that is near no key skips the
// third test.
void StoryLines::OnBare(const IniLine& line) {
    if (current_ == nullptr) {
        return;
    }
    const std::string_view text = line.text;
    std::string looks;
    const std::size_t colon = text.find(':');
    const std::size_t blank = text.find_first_of(" \t");
    const std::string_view firstWord = text.substr(0, blank);
    if (text.front() == '=') {
        looks = "it has no key before its \"=\"";
    } else if (const std::string_view before =
                   Trimmed(text.substr(0, colon == std::string_view::npos ? 0 : colon));
               !before.empty() && before.find_first_of(" \t") == std::string_view::npos) {
        const std::optional<std::size_t> index = FindDialogKey(before);
        const std::string key =
            index ? std::string(kDialogKeys[*index].name) : NearestDialogKey(before);
        if (!key.empty()) {
            looks = "it looks like " + key + " written with ':' instead of '='";
        }
    } else if (const std::optional<std::size_t> index = FindDialogKey(firstWord);
               index && blank != std::string_view::npos) {
        looks = "it looks like " + std::string(kDialogKeys[*index].name) + " without its '='";
    }
    if (looks.empty() && !continuedKey_.empty()) {
        looks = "it looks like a continuation of " + std::string(continuedKey_) + " on line " +
                std::to_string(continuedLine_) + ": a value never continues on the next line";
    }
    if (looks.empty()) {
        looks = "it is neither a key (key = value), a comment nor a section header";
    }
    Add(line, Severity::Warning, "line-not-read", "the reader ignores this line: " + looks);
}
