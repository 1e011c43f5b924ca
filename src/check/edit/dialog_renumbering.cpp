/*
 * Renumbers a story's dialogs by editing only digits in its text. An observer on the INI reader
 * records each dialog header's digits and the first value of each direction key in each section.
 * An index then finds the first section for each number, and checks report repeated sections,
 * directions that are dangling or not numbers, a moved start, and a number given twice. When no
 * error is found, the digits are replaced in the decoded text and the result is encoded back.
 * Those bytes are read again with the player's reader and kept only when every dialog reads as
 * before under its new number.
 */
#include "check/edit/dialog_renumbering.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

#include "check/edit/renamed_story.h"
#include "check/finding.h"
#include "check/terminal_text.h"
#include "story/dialog_keys.h"
#include "story/huge_pages.h"
#include "story/ini_document.h"
#include "story/ini_integer.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"

namespace {
constexpr std::size_t kAnswers = 4;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
// The largest new number NewNumbers accepts; a mapping target above it throws.
constexpr std::int32_t kLargestNumber = std::numeric_limits<std::int32_t>::max() - 1;

// Answer k's text and direction keys, in the order the player reads them.
std::string AnswerKey(std::size_t k) {
    return std::string(kDialogKeys[kAnswerKeys[k]].name);
}
std::string DirectionKey(std::size_t k) {
    return std::string(kDialogKeys[kDirectionKeys[k]].name);
}

std::string Quote(std::string_view text) {
    return "\"" + TerminalText(std::string(text)) + "\"";
}

std::string Section(std::int32_t number) {
    return "[" + DialogSection(number) + "]";
}

struct HeaderSeen {
    std::int32_t number = 0;
    std::size_t line = 0;
    std::string_view name;
};

// A number the renumbering may rewrite, in file order: the digits of a
// dialog header, or the value of a direction that the player reads (the
// first entry of its key in the section).
struct NumberPlace {
    // offsetOf in NumberEdits computes a byte offset as a pointer difference from the story's
    // text, so text and written must view into that same text.
    std::string_view text;  // the digits, or the value as stored (quotes included)
    std::size_t line = 0;
    // An index into DialogPlaces::headers, or kNoSlot.
    std::uint32_t header = 0;  // the dialog header it belongs to
    int answer = -1;           // -1 for the header itself
    // Once the dialogs are known: whose number or direction this is (kNone
    // in a section written again, which is never read), and a direction's
    // value without quotes up to a NUL, as the player converts it.
    std::size_t dialog = 0;
    std::string_view written;
    std::optional<std::int32_t> target;
};

// A large story has hundreds of thousands of them: in huge pages, they cost a
// few page faults instead of thousands.
using NumberPlaces = std::vector<NumberPlace, HugePageAllocator<NumberPlace>>;

// Watches the reader: where the dialog headers and their directions stand.
class DialogPlaces : public IniLineObserver {
  public:
    // After a comment block, no keys are recorded until the next dialog header.
    void OnLine(const IniLine& line) override {
        switch (line.kind) {
            case IniLineKind::Header:
                OnHeader(line);
                return;
            case IniLineKind::CommentBlock:
                current_ = kNoSlot;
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

    std::vector<HeaderSeen> headers;
    NumberPlaces places;

  private:
    void OnHeader(const IniLine& line) {
        current_ = kNoSlot;
        // A header that is not a dialog section also clears current_, so its keys are never taken
        // as directions.
        const std::optional<std::int32_t> number = DialogNumberOf(line.name);
        if (!number) {
            return;
        }
        current_ = static_cast<std::uint32_t>(headers.size());
        headers.push_back({*number, line.number, line.name});
        // The name ends in the number's digits, without leading zeros.
        Add(line.name.substr(line.name.size() - std::to_string(*number).size()), line.number, -1);
        // Reset so that each section, including one written again, records its own first direction
        // keys.
        seen_ = {};
    }

    void OnKey(const IniLine& line) {
        if (current_ == kNoSlot) {
            return;
        }
        for (std::size_t k = 0; k < kAnswers; ++k) {
            // A repeated direction key returns here without adding a second place; a key that
            // matches no direction name adds nothing.
            if (IniNamesMatch(line.key, kDialogKeys[kDirectionKeys[k]].name)) {
                if (!seen_[k]) {
                    seen_[k] = true;
                    Add(line.value, line.number, static_cast<int>(k));
                }
                return;
            }
        }
    }

    void Add(std::string_view text, std::size_t line, int answer) {
        NumberPlace& place = places.emplace_back();
        place.text = text;
        place.line = line;
        place.header = current_;
        place.answer = answer;
    }

    std::uint32_t current_ = kNoSlot;
    std::array<bool, kAnswers> seen_{};
};

// The story's dialogs, the first section of each number in file order, found
// by their number: a table when the numbers are not far above their count,
// else a sorted list.
class DialogIndex {
  public:
    // A table is used when the largest number is below 4*headers+4096. With 1000 headers, numbers
    // up to 7000 fit under 8096 and get a table of 7001 slots, while a number of 10000 switches to
    // the sorted list. With no headers, largest stays -1 and the table is empty.
    explicit DialogIndex(const std::vector<HeaderSeen>& headers)
        : dialogOfHeader(headers.size(), kNone) {
        std::int64_t largest = -1;
        for (const HeaderSeen& header : headers) {
            largest = std::max<std::int64_t>(largest, header.number);
        }
        dense_ = largest < static_cast<std::int64_t>(headers.size()) * 4 + 4096;
        std::vector<std::uint32_t> firstHeader;
        if (dense_) {
            slots_.assign(static_cast<std::size_t>(largest + 1), kNoSlot);
        } else {
            std::vector<std::pair<std::int32_t, std::uint32_t>> byNumber;
            byNumber.reserve(headers.size());
            for (std::uint32_t h = 0; h < headers.size(); ++h) {
                byNumber.emplace_back(headers[h].number, h);
            }
            // Sorting by (number, header index) puts the earliest header of each number first, so
            // firstHeader maps every header to that earliest one. For headers 0:"5", 1:"2", 2:"5",
            // the sorted pairs are (2,1),(5,0),(5,2), giving firstHeader {0,1,0}.
            std::sort(byNumber.begin(), byNumber.end());
            firstHeader.assign(headers.size(), kNoSlot);
            for (std::size_t at = 0; at < byNumber.size(); ++at) {
                const bool first = at == 0 || byNumber[at - 1].first != byNumber[at].first;
                firstHeader[byNumber[at].second] =
                    first ? byNumber[at].second : firstHeader[byNumber[at - 1].second];
            }
        }
        for (std::uint32_t h = 0; h < headers.size(); ++h) {
            const HeaderSeen& header = headers[h];
            std::uint32_t earlier = kNoSlot;
            if (dense_) {
                std::uint32_t& slot = slots_[static_cast<std::size_t>(header.number)];
                if (slot == kNoSlot) {
                    slot = static_cast<std::uint32_t>(dialogs.size());
                } else {
                    earlier = slot;
                }
            } else if (firstHeader[h] != h) {
                // firstHeader[h] comes before h in file order, so its dialogOfHeader entry was
                // already set by this loop.
                earlier = static_cast<std::uint32_t>(dialogOfHeader[firstHeader[h]]);
            }
            if (earlier != kNoSlot) {
                duplicates.emplace_back(h, earlier);
                continue;
            }
            // Dialogs are numbered in the file order of their first sections; repeated headers
            // keep kNone.
            dialogOfHeader[h] = dialogs.size();
            dialogs.push_back({header.number, header.line});
        }
        if (!dense_) {
            for (std::uint32_t d = 0; d < dialogs.size(); ++d) {
                sorted_.emplace_back(dialogs[d].number, d);
            }
            std::sort(sorted_.begin(), sorted_.end());
        }
    }

    // The dialog of that number, or kNone.
    std::size_t Find(std::int32_t number) const {
        if (dense_) {
            if (number < 0 || static_cast<std::size_t>(number) >= slots_.size()) {
                return kNone;
            }
            const std::uint32_t slot = slots_[static_cast<std::size_t>(number)];
            return slot == kNoSlot ? kNone : slot;
        }
        // The search key (number, 0) is the smallest pair with that number, and each number
        // appears only once in sorted_.
        const auto found = std::lower_bound(sorted_.begin(), sorted_.end(),
                                            std::make_pair(number, std::uint32_t{0}));
        return found != sorted_.end() && found->first == number ? found->second : kNone;
    }

    // How many numbers the table holds: 0 for the sorted list.
    std::size_t TableSize() const { return dense_ ? slots_.size() : 0; }

    std::vector<DialogSectionPlace> dialogs;
    std::vector<std::size_t> dialogOfHeader;  // kNone for a header written again
    // Headers written again, each with the dialog that came first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> duplicates;

  private:
    bool dense_ = true;
    std::vector<std::uint32_t> slots_;
    std::vector<std::pair<std::int32_t, std::uint32_t>> sorted_;
};

// Where a direction to a number leads once the dialogs have their new
// numbers: to its dialog's new number, or to the number itself when no dialog
// has it. Found in one table where the index has one.
class RenamedNumbers {
  public:
    // Precomputes the result for every number in the index's table, so that each direction costs
    // one array read. With the sorted list the table is empty and every lookup goes through Find.
    // For example, with dialog 3 becoming 7 and no dialog 4, 3 gives 7 and 4 gives 4.
    RenamedNumbers(const DialogIndex& index, const std::vector<std::int32_t>& next)
        : index_(index), next_(next), table_(index.TableSize()) {
        for (std::size_t n = 0; n < table_.size(); ++n) {
            table_[n] = Lookup(static_cast<std::int32_t>(n));
        }
    }

    std::int32_t operator()(std::int32_t number) const {
        return number >= 0 && static_cast<std::size_t>(number) < table_.size()
                   ? table_[static_cast<std::size_t>(number)]
                   : Lookup(number);
    }

  private:
    std::int32_t Lookup(std::int32_t number) const {
        const std::size_t dialog = index_.Find(number);
        return dialog == kNone ? number : next_[dialog];
    }

    const DialogIndex& index_;
    const std::vector<std::int32_t>& next_;
    std::vector<std::int32_t> table_;
};

// The line of the decoded text at a byte offset, counted as the reader
// counts lines.
std::size_t LineAt(std::string_view text, std::size_t offset) {
    // "\n" and a lone "\r" each end a line, and "\r\n" ends only one. For "a\r\nb\rc" with the
    // offset at its end, the result is 3.
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

bool IsUtf16(std::string_view bytes) {
    // UTF-16 is recognised only by a byte-order mark at the start, in either byte order.
    return bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
}

// Where UTF-16 bytes stop coming back from their decoded text (an unpaired
// surrogate, an odd last byte), as a line of the decoded text; nothing when
// they all do.
std::optional<std::size_t> LineNotRoundTripping(std::string_view original, std::string_view decoded,
                                                TextEncoding encoding) {
    // The decoded text is encoded again and compared with the original. The first differing offset
    // is rounded down to an even byte, the start of a UTF-16 unit (101 becomes 100), and the bytes
    // before it are decoded to count lines.
    const std::string again = EncodeText(decoded, encoding);
    if (again == original) {
        return std::nullopt;
    }
    const auto differ = std::mismatch(original.begin(), original.end(), again.begin(), again.end());
    const auto at = static_cast<std::size_t>(differ.first - original.begin()) & ~std::size_t{1};
    const std::string before = DecodeText(std::string(original.substr(0, at))).utf8;
    return LineAt(before, before.size());
}

void CheckDuplicates(const DialogPlaces& places, const DialogIndex& index, Findings& findings) {
    // One error for each repeated header, pointing at the line of the dialog that the player
    // reads.
    for (const auto& [h, first] : index.duplicates) {
        const HeaderSeen& header = places.headers[h];
        findings.push_back(
            {header.line, Severity::Error, "duplicate-dialog",
             "[" + TerminalText(std::string(header.name)) + "] is dialog " +
                 std::to_string(header.number) +
                 " a second time; the player reads only the one at line " +
                 std::to_string(index.dialogs[first].line) +
                 ", and which one is meant is unclear: merge the two sections or give this one "
                 "an unused number"});
    }
}

// The new number of every dialog, or errors when the mapping moves the start
// or gives one number twice.
std::vector<std::int32_t> NewNumbers(const DialogIndex& index, const DialogMapping& mapping,
                                     Findings& findings) {
    // The mapping is checked first: a source number with no dialog, or a target outside 0 to
    // kLargestNumber, throws instead of adding a finding.
    for (const auto& [from, to] : mapping) {
        if (index.Find(from) == kNone) {
            throw std::invalid_argument("there is no dialog " + std::to_string(from) +
                                        " to renumber");
        }
        if (to < 0 || to > kLargestNumber) {
            throw std::invalid_argument("dialog " + std::to_string(from) + " cannot become " +
                                        std::to_string(to) + ": numbers run from 0 to " +
                                        std::to_string(kLargestNumber));
        }
    }
    const std::vector<DialogSectionPlace>& dialogs = index.dialogs;
    std::vector<std::int32_t> next(dialogs.size());
    std::vector<std::pair<std::int32_t, std::size_t>> taken;
    taken.reserve(dialogs.size());
    // Unmapped dialogs keep their number. Dialogs that move the start get a start-moved error and
    // are left out of taken, so they are not also reported as sharing a number.
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        const DialogSectionPlace& dialog = dialogs[i];
        const auto mapped = mapping.find(dialog.number);
        next[i] = mapped == mapping.end() ? dialog.number : mapped->second;
        if (dialog.number == 0 && next[i] != 0) {
            findings.push_back({dialog.line, Severity::Error, "start-moved",
                                "[dialog0] is the start of the story and must stay dialog 0, "
                                "not become dialog " +
                                    std::to_string(next[i])});
        } else if (dialog.number != 0 && next[i] == 0) {
            findings.push_back({dialog.line, Severity::Error, "start-moved",
                                Section(dialog.number) +
                                    " cannot become dialog 0: that would change the start of "
                                    "the story, and no answer can lead to dialog 0"});
        } else {
            taken.emplace_back(next[i], i);
        }
    }
    // After sorting, equal new numbers sit next to each other, and each equal neighbouring pair
    // gets one error, so three dialogs on one number give two. For example, 4 mapped to 9 while
    // dialog 9 keeps its number: both would be 9.
    std::sort(taken.begin(), taken.end());
    for (std::size_t at = 1; at < taken.size(); ++at) {
        if (taken[at].first != taken[at - 1].first) {
            continue;
        }
        const DialogSectionPlace& dialog = dialogs[taken[at].second];
        const DialogSectionPlace& other = dialogs[taken[at - 1].second];
        findings.push_back({dialog.line, Severity::Error, "number-taken",
                            Section(dialog.number) + " and " + Section(other.number) + " at line " +
                                std::to_string(other.line) + " would both become dialog " +
                                std::to_string(taken[at].first)});
    }
    return next;
}

void ReadDirections(NumberPlaces& places, const DialogIndex& index) {
    for (NumberPlace& place : places) {
        // A place in a section written again gets kNone. target stays empty when the value does
        // not convert.
        place.dialog = index.dialogOfHeader[place.header];
        if (place.answer >= 0) {
            const std::string_view value = UnquotedIniValue(place.text);
            place.target = ConvertInteger(value);
            place.written = value.substr(0, value.find('\0'));
        }
    }
}

// Whether a converted direction is written as its own decimal form.
bool IsPlainDecimal(std::string_view written) {
    // "12" qualifies; "012", "+12" and "" do not.
    return !written.empty() && written.front() != '0' &&
           std::all_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckDirections(const DialogPlaces& places, const DialogIndex& index, const IniDocument& story,
                     Findings& findings) {
    for (const NumberPlace& place : places.places) {
        if (place.answer < 0) {
            continue;
        }
        if (place.dialog == kNone) {
            continue;  // a section written again is never read
        }
        const auto k = static_cast<std::size_t>(place.answer);
        const std::string key = DirectionKey(k);
        // A value that does not convert is never rewritten; it gets a warning unless it is empty.
        if (!place.target) {
            const std::string_view value = UnquotedIniValue(place.text);
            if (!value.empty()) {
                findings.push_back({place.line, Severity::Warning, "direction-not-a-number",
                                    key + " " + Quote(value) +
                                        " is not a number, so the player reads it as 0 and this "
                                        "answer leads nowhere; it is left as it is"});
            }
            continue;
        }
        // A target of 0 leads nowhere and a target that has a section is fine; any other number is
        // dangling, and the answer's text is read from the story for the message.
        if (*place.target == 0 || index.Find(*place.target) != kNone) {
            continue;
        }
        const std::int32_t dialog = index.dialogs[place.dialog].number;
        const std::string answerKey = AnswerKey(k);
        const std::string answer = story.ReadText(DialogSection(dialog), answerKey, {});
        findings.push_back({place.line, Severity::Error, "dangling-direction",
                            answerKey + " " + Quote(answer) + " of " + Section(dialog) +
                                " leads to dialog " + std::to_string(*place.target) +
                                ", which no section has (was it deleted?): point " + key +
                                " at another dialog, or at 0 so that the answer leads nowhere"});
    }
}

// The edits that give every dialog its new number, in file order.
std::vector<DialogNumberEdit> NumberEdits(const DialogPlaces& places, const DialogIndex& index,
                                          std::string_view text,
                                          const std::vector<std::int32_t>& next,
                                          const RenamedNumbers& renamed,
                                          DialogRenumbering& result) {
    // Valid only because every place's views point into text.
    const auto offsetOf = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - text.data());
    };
    std::vector<DialogNumberEdit> edits;
    edits.reserve(places.places.size());
    // Advised on the reserved room before any push, so the whole capacity is covered.
    AdviseHugePages(edits.data(), edits.capacity() * sizeof(DialogNumberEdit));
    for (const NumberPlace& place : places.places) {
        // Reached only when there are no duplicate-dialog errors, so every header place has a
        // dialog here; its digits change only when its number does.
        if (place.answer < 0) {
            if (next[place.dialog] != index.dialogs[place.dialog].number) {
                edits.push_back({place.line, offsetOf(place.text), place.text.size(),
                                 std::to_string(next[place.dialog])});
                ++result.dialogsMoved;
            }
            continue;
        }
        if (place.dialog == kNone || !place.target || *place.target == 0) {
            continue;
        }
        // Directions to numbers that no dialog has, and directions whose dialog keeps its number,
        // are left as written.
        const std::int32_t now = renamed(*place.target);
        if (now == *place.target) {
            continue;
        }
        // A NUL ends the digits: what follows it stays.
        edits.push_back(
            {place.line, offsetOf(place.written), place.written.size(), std::to_string(now)});
        ++result.directionsRewritten;
        if (!IsPlainDecimal(place.written)) {
            result.findings.push_back(
                {place.line, Severity::Note, "direction-in-decimal",
                 DirectionKey(static_cast<std::size_t>(place.answer)) + " " + Quote(place.written) +
                     " is written back in decimal, as " + std::to_string(now)});
        }
    }
    return edits;
}

std::string Edited(std::string_view text, const std::vector<DialogNumberEdit>& edits) {
    // Size arithmetic wraps for a shorter replacement, but the total still comes out right: 100
    // bytes with "12" becoming "7" and "3" becoming "45" gives 100.
    std::size_t size = text.size();
    for (const DialogNumberEdit& edit : edits) {
        size += edit.replacement.size() - edit.length;
    }
    std::string out;
    out.reserve(size);
    // A large story's text then costs a few page faults instead of thousands.
    AdviseHugePages(out.data(), out.capacity());
    std::size_t at = 0;
    // The edits must be in file order and must not overlap, since at only moves forward; places
    // are recorded in file order.
    for (const DialogNumberEdit& edit : edits) {
        out.append(text.substr(at, edit.offset - at));
        out += edit.replacement;
        at = edit.offset + edit.length;
    }
    out.append(text.substr(at));
    return out;
}

// Reads the rewritten bytes back with the player's reader: every dialog must
// read as before under its new number, and no other dialog may appear.
std::optional<Finding> RenamedStoryDiffers(const IniDocument& story, const std::string& bytes,
                                           const DialogIndex& index,
                                           const std::vector<std::int32_t>& next,
                                           const RenamedNumbers& renamed) {
    // Pairs each dialog's old and new numbers for the comparison, which maps directions through
    // renamed.
    std::vector<RenamedDialog> dialogs(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        dialogs[i] = {index.dialogs[i].number, next[i]};
    }
    const std::optional<RenamingDifference> difference =
        RenamingDifferenceOf(story, bytes, dialogs, std::cref(renamed));
    if (!difference) {
        return std::nullopt;
    }
    const auto bug = [](std::size_t line, const std::string& what) {
        return Finding{line, Severity::Error, "renumbering-bug",
                       what +
                           ", so nothing was written: this is a fault of quillmere-check, please "
                           "report it with the story file"};
    };
    if (!difference->dialog) {
        return bug(index.dialogs.empty() ? 1 : index.dialogs.front().line,
                   "the rewritten story holds other dialog sections than the renumbered ones");
    }
    const std::size_t i = *difference->dialog;
    return bug(index.dialogs[i].line,
               Section(dialogs[i].number) + " does not read as before once it is " +
                   Section(dialogs[i].renamed) + " (its " + difference->what + " differs)");
}

bool HasErrors(const Findings& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

}  // namespace

DialogRenumbering RenumberDialogs(std::string_view storyBytes, const DialogMappingRule& rule) {
    DialogRenumbering result;
    // Tested on the raw bytes, before the document decodes them.
    const bool utf16 = IsUtf16(storyBytes);
    DialogPlaces places;
    // Room for a place every 64 bytes, more than stories of any ordinary shape
    // hold (about one every 120), so that the list is seldom copied as it
    // grows; room left unused is never touched.
    places.places.reserve(storyBytes.size() / 64);
    // places is filled while the document is read, so headers and places are complete when the
    // index is built.
    const IniDocument story = IniDocument::FromBytesInPlace(kStoryFileName, storyBytes, &places);
    const TextEncoding encoding = story.Encoding();
    const std::string_view text = story.Text();
    const DialogIndex index(places.headers);
    ReadDirections(places.places, index);
    result.dialogs = index.dialogs.size();
    Findings& findings = result.findings;

    CheckDuplicates(places, index, findings);
    CheckDirections(places, index, story, findings);
    // The rule sees the dialogs and the findings so far, and may add findings of its own.
    const DialogMapping mapping = rule(index.dialogs, findings);
    const std::vector<std::int32_t> next = NewNumbers(index, mapping, findings);
    // applied records every dialog's old and new numbers, even when errors stop the edit.
    result.applied.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        result.applied.emplace(index.dialogs[i].number, next[i]);
    }
    // Only UTF-16 needs this check, since its bytes are re-encoded from the decoded text.
    if (utf16) {
        if (const std::optional<std::size_t> line =
                LineNotRoundTripping(storyBytes, text, encoding)) {
            findings.push_back({*line, Severity::Error, "not-well-formed",
                                "this line holds UTF-16 that is not well formed (a lone "
                                "surrogate or an odd last byte), so the file cannot be written "
                                "back as it was"});
        }
    }
    // Any error so far stops here, before any edit, and no bytes are set.
    if (HasErrors(findings)) {
        SortFindings(findings);
        return result;
    }

    const RenamedNumbers renamed(index, next);
    result.edits = NumberEdits(places, index, text, next, renamed, result);
    // With no edits, UTF-16 input is returned as its original bytes, while other encodings are
    // encoded from the decoded text.
    if (result.edits.empty()) {
        result.bytes = utf16 ? std::string(storyBytes) : EncodeText(text, encoding);
    } else {
        std::string edited = Edited(text, result.edits);
        std::string bytes =
            encoding == TextEncoding::Utf8 ? std::move(edited) : EncodeText(edited, encoding);
        // The bytes are kept only when reading them back matches; otherwise only the
        // renumbering-bug finding is added.
        if (std::optional<Finding> bug = RenamedStoryDiffers(story, bytes, index, next, renamed)) {
            findings.push_back(std::move(*bug));
        } else {
            result.bytes = std::move(bytes);
        }
    }
    SortFindings(findings);
    return result;
}

// For a fixed mapping, the rule ignores the dialogs and the findings and always returns it.
DialogRenumbering RenumberDialogs(std::string_view storyBytes, const DialogMapping& mapping) {
    return RenumberDialogs(storyBytes, [&mapping](const std::vector<DialogSectionPlace>&,
                                                  Findings&) { return mapping; });
}

std::string RenumberingSummary(const DialogRenumbering& renumbering) {
    // A count of 1 takes the word as is and any other count adds "s": "1 dialog", "2 dialogs".
    const auto counted = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return "renumbered " + counted(renumbering.dialogs, "dialog") + ": " +
           std::to_string(renumbering.dialogsMoved) + " moved, " +
           counted(renumbering.directionsRewritten, "direction") + " rewritten" +
           (renumbering.sectionsMoved ? ", sections put in the order of their numbers" : "");
}
