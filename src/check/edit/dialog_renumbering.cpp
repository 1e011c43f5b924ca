#include "check/edit/dialog_renumbering.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

#include "check/story_lines.h"
#include "story/dialog_keys.h"
#include "story/ini_document.h"
#include "story/ini_integer.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"

namespace {

constexpr std::size_t kAnswers = 4;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::int32_t kLargestNumber = std::numeric_limits<std::int32_t>::max() - 1;

// Answer k's text and direction keys, in the order the player reads them.
std::string AnswerKey(std::size_t k) {
    return std::string(kDialogKeys[kAnswerKeys[k]].name);
}
std::string DirectionKey(std::size_t k) {
    return std::string(kDialogKeys[kDirectionKeys[k]].name);
}

std::int32_t DirectionOf(const TdialogClass& dialog, std::size_t k) {
    return dialog.*kDialogKeys[kDirectionKeys[k]].integer;
}

std::string Quote(std::string_view text) {
    return "\"" + Printable(std::string(text)) + "\"";
}

std::string Section(std::int32_t number) {
    return "[dialog" + std::to_string(number) + "]";
}

// A direction entry that the player reads: the first of its key in the first
// section of a dialog number.
struct DirectionPlace {
    std::size_t dialog = 0;  // index into the dialogs in file order
    std::size_t answer = 0;
    std::size_t line = 0;
    std::string_view value;  // as stored, quotes included
};

// Watches the reader: where each dialog's header digits and its directions
// stand in the decoded text.
class DialogPlaces : public IniLineObserver {
  public:
    void OnLine(const IniLine& line) override {
        switch (line.kind) {
            case IniLineKind::Header:
                OnHeader(line);
                return;
            case IniLineKind::CommentBlock:
                current_ = kNone;
                return;
            case IniLineKind::Key:
                OnKey(line);
                return;
            case IniLineKind::Dropped:
            case IniLineKind::Comment:
            case IniLineKind::Bare:
                return;
        }
    }

    std::vector<DialogSectionPlace> dialogs;
    std::vector<std::string_view> digits;  // of each dialog's header
    std::unordered_map<std::int32_t, std::size_t> indexOf;
    std::vector<DirectionPlace> directions;
    Findings findings;

  private:
    void OnHeader(const IniLine& line) {
        current_ = kNone;
        const std::optional<std::int32_t> number = DialogNumberOf(line.name);
        if (!number) {
            return;
        }
        const auto [found, added] = indexOf.try_emplace(*number, dialogs.size());
        if (!added) {
            findings.push_back(
                {line.number, Severity::Error, "duplicate-dialog",
                 "[" + Printable(std::string(line.name)) + "] is dialog " +
                     std::to_string(*number) +
                     " a second time; the player reads only the one at line " +
                     std::to_string(dialogs[found->second].line) +
                     ", and which one is meant is unclear: merge the two sections or give this one "
                     "an unused number"});
            return;
        }
        dialogs.push_back({*number, line.number});
        digits.push_back(line.name.substr(std::string_view("dialog").size()));
        current_ = found->second;
        seen_ = {};
    }

    void OnKey(const IniLine& line) {
        if (current_ == kNone) {
            return;
        }
        for (std::size_t k = 0; k < kAnswers; ++k) {
            if (IniNamesMatch(line.key, DirectionKey(k))) {
                if (!seen_[k]) {
                    seen_[k] = true;
                    directions.push_back({current_, k, line.number, line.value});
                }
                return;
            }
        }
    }

    std::size_t current_ = kNone;
    std::array<bool, kAnswers> seen_{};
};

// Sees the dialog section headers of the rewritten text.
class DialogHeaders : public IniLineObserver {
  public:
    void OnLine(const IniLine& line) override {
        if (line.kind == IniLineKind::Header) {
            if (const std::optional<std::int32_t> number = DialogNumberOf(line.name)) {
                numbers.push_back(*number);
            }
        }
    }

    std::vector<std::int32_t> numbers;
};

// The line of the decoded text at a byte offset, counted as the reader
// counts lines.
std::size_t LineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian;
}

// Where UTF-16 bytes stop coming back from their decoded text (an unpaired
// surrogate, an odd last byte), as a line of the decoded text; nothing when
// they all do.
std::optional<std::size_t> LineNotRoundTripping(const std::string& original,
                                                std::string_view decoded, TextEncoding encoding) {
    const std::string again = EncodeText(decoded, encoding);
    if (again == original) {
        return std::nullopt;
    }
    const auto differ = std::mismatch(original.begin(), original.end(), again.begin(), again.end());
    const auto at = static_cast<std::size_t>(differ.first - original.begin()) & ~std::size_t{1};
    const std::string before = DecodeText(original.substr(0, at)).utf8;
    return LineAt(before, before.size());
}

// The new number of every dialog, or errors when the mapping moves the start
// or gives one number twice.
std::vector<std::int32_t> NewNumbers(const DialogPlaces& places, const DialogMapping& mapping,
                                     Findings& findings) {
    for (const auto& [from, to] : mapping) {
        if (places.indexOf.find(from) == places.indexOf.end()) {
            throw std::invalid_argument("there is no dialog " + std::to_string(from) +
                                        " to renumber");
        }
        if (to < 0 || to > kLargestNumber) {
            throw std::invalid_argument("dialog " + std::to_string(from) + " cannot become " +
                                        std::to_string(to) + ": numbers run from 0 to " +
                                        std::to_string(kLargestNumber));
        }
    }
    std::vector<std::int32_t> next(places.dialogs.size());
    std::unordered_map<std::int32_t, std::size_t> takenBy;
    takenBy.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        const DialogSectionPlace& dialog = places.dialogs[i];
        const auto mapped = mapping.find(dialog.number);
        next[i] = mapped == mapping.end() ? dialog.number : mapped->second;
        if (dialog.number == 0 && next[i] != 0) {
            findings.push_back({dialog.line, Severity::Error, "start-moved",
                                "[dialog0] is the start of the story and must stay dialog 0, "
                                "not become dialog " +
                                    std::to_string(next[i])});
            continue;
        }
        if (dialog.number != 0 && next[i] == 0) {
            findings.push_back({dialog.line, Severity::Error, "start-moved",
                                Section(dialog.number) +
                                    " cannot become dialog 0: that would change the start of "
                                    "the story, and no answer can lead to dialog 0"});
            continue;
        }
        const auto [taken, added] = takenBy.try_emplace(next[i], i);
        if (!added) {
            const DialogSectionPlace& other = places.dialogs[taken->second];
            findings.push_back({dialog.line, Severity::Error, "number-taken",
                                Section(dialog.number) + " and " + Section(other.number) +
                                    " at line " + std::to_string(other.line) +
                                    " would both become dialog " + std::to_string(next[i])});
        }
    }
    return next;
}

void CheckDirections(const DialogPlaces& places, const IniDocument& story, Findings& findings) {
    for (const DirectionPlace& direction : places.directions) {
        const std::string_view text = UnquotedIniValue(direction.value);
        const std::optional<std::int32_t> target = ConvertInteger(text);
        const std::string key = DirectionKey(direction.answer);
        if (!target) {
            if (!text.empty()) {
                findings.push_back({direction.line, Severity::Warning, "direction-not-a-number",
                                    std::string(key) + " " + Quote(text) +
                                        " is not a number, so the player reads it as 0 and this "
                                        "answer leads nowhere; it is left as it is"});
            }
            continue;
        }
        if (*target == 0 || places.indexOf.find(*target) != places.indexOf.end()) {
            continue;
        }
        const std::int32_t dialog = places.dialogs[direction.dialog].number;
        const std::string answerKey = AnswerKey(direction.answer);
        const std::string answer = story.ReadText(DialogSection(dialog), answerKey, {});
        findings.push_back({direction.line, Severity::Error, "dangling-direction",
                            std::string(answerKey) + " " + Quote(answer) + " of " +
                                Section(dialog) + " leads to dialog " + std::to_string(*target) +
                                ", which no section has (was it deleted?): point " + key +
                                " at another dialog, or at 0 so that the answer leads nowhere"});
    }
}

// The edits that give every dialog its new number, in file order.
std::vector<DialogNumberEdit> NumberEdits(const DialogPlaces& places, std::string_view text,
                                          const std::vector<std::int32_t>& next,
                                          DialogRenumbering& result) {
    const auto offsetOf = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - text.data());
    };
    std::vector<DialogNumberEdit> edits;
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (next[i] != places.dialogs[i].number) {
            edits.push_back({places.dialogs[i].line, offsetOf(places.digits[i]),
                             places.digits[i].size(), std::to_string(next[i])});
            ++result.dialogsMoved;
        }
    }
    for (const DirectionPlace& direction : places.directions) {
        const std::string_view value = UnquotedIniValue(direction.value);
        const std::optional<std::int32_t> target = ConvertInteger(value);
        if (!target || *target == 0) {
            continue;
        }
        const std::int32_t now = next[places.indexOf.at(*target)];
        if (now == *target) {
            continue;
        }
        // A NUL ends the digits: what follows it stays.
        const std::string_view written = value.substr(0, value.find('\0'));
        edits.push_back({direction.line, offsetOf(written), written.size(), std::to_string(now)});
        ++result.directionsRewritten;
        if (written != std::to_string(*target)) {
            result.findings.push_back({direction.line, Severity::Note, "direction-in-decimal",
                                       std::string(DirectionKey(direction.answer)) + " " +
                                           Quote(written) + " is written back in decimal, as " +
                                           std::to_string(now)});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const DialogNumberEdit& a, const DialogNumberEdit& b) {
        return a.offset < b.offset;
    });
    return edits;
}

std::string Edited(std::string_view text, const std::vector<DialogNumberEdit>& edits) {
    std::string out;
    out.reserve(text.size() + edits.size() * 4);
    std::size_t at = 0;
    for (const DialogNumberEdit& edit : edits) {
        out.append(text.substr(at, edit.offset - at));
        out += edit.replacement;
        at = edit.offset + edit.length;
    }
    out.append(text.substr(at));
    return out;
}

// What differs between dialog number's record before and its renamed record
// after, or empty when nothing does.
std::string RecordDifference(const TdialogClass& before, const TdialogClass& after,
                             const DialogPlaces& places, const std::vector<std::int32_t>& next) {
    for (const DialogKey& key : kDialogKeys) {
        const bool equal = key.kind == DialogKeyKind::Text    ? before.*key.text == after.*key.text
                           : key.kind == DialogKeyKind::Flag ? before.*key.flag == after.*key.flag
                                                             : true;
        if (!equal) {
            return std::string(key.name);
        }
    }
    for (std::size_t k = 0; k < kAnswers; ++k) {
        const std::int32_t was = DirectionOf(before, k);
        const auto target = places.indexOf.find(was);
        const std::int32_t expected =
            was == 0 || target == places.indexOf.end() ? was : next[target->second];
        if (DirectionOf(after, k) != expected) {
            return DirectionKey(k);
        }
    }
    return {};
}

// Reads the rewritten bytes back with the player's reader: every dialog must
// read as before under its new number, and no other dialog may appear.
std::optional<Finding> RenamedStoryDiffers(const IniDocument& story, const std::string& bytes,
                                           const DialogPlaces& places,
                                           const std::vector<std::int32_t>& next) {
    DialogHeaders headers;
    const IniDocument rewritten = IniDocument::FromBytes(kStoryFileName, bytes, &headers);
    const auto bug = [](std::size_t line, const std::string& what) {
        return Finding{line, Severity::Error, "renumbering-bug",
                       what +
                           ", so nothing was written: this is a fault of quillmere-check, please "
                           "report it with the story file"};
    };
    std::vector<std::int32_t> expected = next;
    std::sort(expected.begin(), expected.end());
    std::sort(headers.numbers.begin(), headers.numbers.end());
    if (headers.numbers != expected) {
        return bug(places.dialogs.empty() ? 1 : places.dialogs.front().line,
                   "the rewritten story holds other dialog sections than the renumbered ones");
    }
    for (std::size_t i = 0; i < next.size(); ++i) {
        const std::int32_t number = places.dialogs[i].number;
        const std::string section = DialogSection(number);
        const std::string renamed = DialogSection(next[i]);
        std::string differs = RecordDifference(ReadDialog(story, number),
                                               ReadDialog(rewritten, next[i]), places, next);
        if (differs.empty() && story.HasSection(section) != rewritten.HasSection(renamed)) {
            differs = "presence";
        }
        if (!differs.empty()) {
            return bug(places.dialogs[i].line,
                       Section(number) + " does not read as before once it is " + Section(next[i]) +
                           " (its " + differs + " differs)");
        }
    }
    return std::nullopt;
}

}  // namespace

DialogRenumbering RenumberDialogs(std::string storyBytes, const DialogMappingRule& rule) {
    DialogRenumbering result;
    std::optional<std::string> utf16;
    if (storyBytes.rfind("\xFF\xFE", 0) == 0 || storyBytes.rfind("\xFE\xFF", 0) == 0) {
        utf16 = storyBytes;
    }
    DialogPlaces places;
    const IniDocument story =
        IniDocument::FromBytes(kStoryFileName, std::move(storyBytes), &places);
    const TextEncoding encoding = story.Encoding();
    const std::string_view text = story.Text();
    result.dialogs = places.dialogs.size();
    result.findings = std::move(places.findings);
    Findings& findings = result.findings;

    CheckDirections(places, story, findings);
    const DialogMapping mapping = rule(places.dialogs, findings);
    const std::vector<std::int32_t> next = NewNumbers(places, mapping, findings);
    for (std::size_t i = 0; i < next.size(); ++i) {
        result.applied.emplace(places.dialogs[i].number, next[i]);
    }
    if (utf16 && IsUtf16(encoding)) {
        if (const std::optional<std::size_t> line = LineNotRoundTripping(*utf16, text, encoding)) {
            findings.push_back({*line, Severity::Error, "not-well-formed",
                                "this line holds UTF-16 that is not well formed (a lone "
                                "surrogate or an odd last byte), so the file cannot be written "
                                "back as it was"});
        }
    }
    const auto refused = [&] {
        return std::any_of(findings.begin(), findings.end(),
                           [](const Finding& f) { return f.severity == Severity::Error; });
    };
    if (refused()) {
        SortFindings(findings);
        return result;
    }

    result.edits = NumberEdits(places, text, next, result);
    if (result.edits.empty()) {
        result.bytes = utf16 ? std::move(*utf16) : EncodeText(text, encoding);
        SortFindings(findings);
        return result;
    }
    std::string edited = Edited(text, result.edits);
    std::string bytes =
        encoding == TextEncoding::Utf8 ? std::move(edited) : EncodeText(edited, encoding);
    if (std::optional<Finding> bug = RenamedStoryDiffers(story, bytes, places, next)) {
        findings.push_back(std::move(*bug));
    } else {
        result.bytes = std::move(bytes);
    }
    SortFindings(findings);
    return result;
}

DialogRenumbering RenumberDialogs(std::string storyBytes, const DialogMapping& mapping) {
    return RenumberDialogs(std::move(storyBytes), [&mapping](const std::vector<DialogSectionPlace>&,
                                                             Findings&) { return mapping; });
}

std::string RenumberingSummary(const DialogRenumbering& renumbering) {
    const auto counted = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return "renumbered " + counted(renumbering.dialogs, "dialog") + ": " +
           std::to_string(renumbering.dialogsMoved) + " moved, " +
           counted(renumbering.directionsRewritten, "direction") + " rewritten";
}
