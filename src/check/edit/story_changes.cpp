/*
 * Reads an earlier and a current version of a story as the player loads them, pairs their dialogs
 * by content rather than by number, and reports what the change did to their links. Each Version
 * keeps per-dialog answer targets, message hashes and reachability from dialog 0. ClassifyMessages
 * then gives equal messages in both versions one shared class number, which later comparisons rely
 * on. Match runs three passes in order, each on the dialogs still unpaired: whole signature, exact
 * message, then most similar message within a budget. Comparison turns the pairing into findings
 * at lines of the current file, and CompareStories counts the outcomes.
 */
#include "check/edit/story_changes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "check/story_graph.h"
#include "check/story_lines.h"
#include "check/terminal_text.h"
#include "check/tool_files.h"
#include "story/dialog_keys.h"
#include "story/heap_huge_pages.h"
#include "story/ini_document.h"
#include "story/story_loader.h"

namespace {

// Every dialog has four answers, and each leads to a dialog index or to kNone when it leads
// nowhere.
constexpr std::size_t kAnswers = 4;
constexpr std::int32_t kNone = -1;
// Beyond this many message comparisons, dialogs left unmatched by their exact
// message stay unmatched: edited text is sought among a few, not all.
constexpr std::size_t kSimilarityBudget = 20'000'000;
// A pairing by similarity needs at least half of the longer message covered by the common
// beginning and end, for example 40 of 80 characters.
constexpr double kLeastSimilarity = 0.5;

// One version of the story; every vector is indexed by dialog number.
struct Version {
    DialogTable dialogs;
    std::vector<std::array<std::int32_t, kAnswers>> targets;
    std::vector<std::size_t> messageHashes;
    // Shared by the dialogs of both versions whose messages are equal, and
    // by no others: messages compared once instead of at every pairing tried.
    std::vector<std::uint32_t> messageClasses;
    // Whether some chain of answers reaches the dialog from dialog 0.
    std::vector<bool> reachable;

    // A dialog none of whose answers leads anywhere counts as an ending.
    bool IsEnding(std::size_t d) const {
        return std::all_of(targets[d].begin(), targets[d].end(),
                           [](std::int32_t to) { return to == kNone; });
    }
};

// Only reachability matters here: a flood along the targets, without the
// rest of the story's analysis.
std::vector<bool> ReachableFromStart(
    const std::vector<std::array<std::int32_t, kAnswers>>& targets) {
    // A depth-first flood with an explicit stack, where traversal order is irrelevant because only
    // the flags are kept. Marking a dialog when it is pushed keeps it from being pushed twice.
    std::vector<bool> seen(targets.size(), false);
    if (targets.empty()) {
        return seen;
    }
    std::vector<std::int32_t> pending = {0};
    seen[0] = true;
    while (!pending.empty()) {
        const std::int32_t at = pending.back();
        pending.pop_back();
        for (const std::int32_t to : targets[static_cast<std::size_t>(at)]) {
            // Only non-negative targets are followed, and each is used as an index, so it must be
            // below the table size.
            if (to >= 0 && !seen[static_cast<std::size_t>(to)]) {
                seen[static_cast<std::size_t>(to)] = true;
                pending.push_back(to);
            }
        }
    }
    return seen;
}

// Reads the story as the player loads it, each section found once, and
// closes it.
Version Read(IniDocument story) {
    Version version;
    // The table's strings, about as large as the text, come from huge pages
    // of the heap, as they do in the player's load of a large story; what was
    // read before took what the reader grew.
    GrowHeapInHugePages(story.Text().size());
    version.dialogs = ReadStoryOnceAndClose(story, {}, {});
    version.targets.reserve(version.dialogs.size());
    version.messageHashes.reserve(version.dialogs.size());
    for (const TdialogClass& dialog : version.dialogs) {
        // AnswerTargets is given the table's size, and each target comes back as an index into the
        // table or as kNone.
        const AnswerTargetList targets = AnswerTargets(dialog, version.dialogs.size());
        version.targets.push_back({targets[0], targets[1], targets[2], targets[3]});
        // The hash is computed once per dialog and reused by Signature, the message pass and
        // ClassifyMessages.
        version.messageHashes.push_back(std::hash<std::string_view>()(dialog.message));
    }
    version.reachable = ReachableFromStart(version.targets);
    return version;
}

// Gives each dialog of both versions its message's class.
void ClassifyMessages(Version& old, Version& now) {
    struct Message {
        std::size_t hash;
        Version* version;
        std::uint32_t dialog;
        const std::string& Text() const { return version->dialogs[dialog].message; }
    };
    std::vector<Message> messages;
    messages.reserve(old.dialogs.size() + now.dialogs.size());
    // Dialogs of both versions share one list, so equal messages in old and now end up with the
    // same class.
    for (Version* version : {&old, &now}) {
        version->messageClasses.assign(version->dialogs.size(), 0);
        for (std::size_t d = 0; d < version->dialogs.size(); ++d) {
            messages.push_back({version->messageHashes[d], version, static_cast<std::uint32_t>(d)});
        }
    }
    // Sorting by hash puts equal messages next to each other, but different texts with colliding
    // hashes meet too. Within each run of one hash, texts are therefore compared and every
    // distinct text gets its own class. Hashes h, h, h for "A", "B", "A" give classes 0, 1, 0.
    // Only equality of classes is used later, so the unstable sort is harmless.
    std::sort(messages.begin(), messages.end(),
              [](const Message& a, const Message& b) { return a.hash < b.hash; });
    std::uint32_t classes = 0;
    // Within a run of one hash, the first message of each class, with it.
    std::vector<std::pair<const Message*, std::uint32_t>> firsts;
    for (std::size_t at = 0; at < messages.size(); ++at) {
        if (at == 0 || messages[at].hash != messages[at - 1].hash) {
            firsts.clear();
        }
        const Message& message = messages[at];
        const auto same = std::find_if(firsts.begin(), firsts.end(), [&](const auto& first) {
            return first.first->Text() == message.Text();
        });
        // A text new to its run takes the next number; the counter never resets, so classes from
        // different runs never coincide.
        std::uint32_t messageClass = classes;
        if (same == firsts.end()) {
            firsts.emplace_back(&message, classes++);
        } else {
            messageClass = same->second;
        }
        message.version->messageClasses[message.dialog] = messageClass;
    }
}

// The text of answer k is read through the member pointer that kAnswerKeys[k] selects in
// kDialogKeys.
const std::string& AnswerText(const TdialogClass& dialog, std::size_t k) {
    return dialog.*kDialogKeys[kAnswerKeys[k]].text;
}

std::string AnswerKey(std::size_t k) {
    return std::string(kDialogKeys[kAnswerKeys[k]].name);
}

// Mixes hash into seed so that the same values combined in another order give another result.
std::size_t Combine(std::size_t seed, std::size_t hash) {
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The dialog's message, answers and media, and the messages its answers lead
// to: what stays the same when the story is only renumbered.
std::size_t Signature(const Version& version, std::size_t d) {
    const TdialogClass& dialog = version.dialogs[d];
    const std::hash<std::string_view> hash;
    std::size_t seed = version.messageHashes[d];
    for (std::size_t k = 0; k < kAnswers; ++k) {
        seed = Combine(seed, hash(AnswerText(dialog, k)));
        const std::int32_t to = version.targets[d][k];
        // A target contributes its message's hash plus one and nowhere contributes 0, so leading
        // nowhere differs from leading to a dialog whose message hash is 0. Target numbers are
        // never hashed, which makes a pure renumbering leave every signature as it was.
        seed = Combine(seed, to == kNone ? 0 : version.messageHashes[to] + 1);
    }
    for (const std::string* media : {&dialog.image, &dialog.music, &dialog.video}) {
        seed = Combine(seed, hash(*media));
    }
    return Combine(seed, dialog.prevMusicStop ? 1 : 0);
}

// Rechecks field by field what Signature hashed, since equal hashes can come from different
// dialogs. Messages and the messages of targets are compared by class, not text.
bool SameSignature(const Version& a, std::size_t i, const Version& b, std::size_t j) {
    const TdialogClass& x = a.dialogs[i];
    const TdialogClass& y = b.dialogs[j];
    if (a.messageClasses[i] != b.messageClasses[j] || x.image != y.image || x.music != y.music ||
        x.video != y.video || x.prevMusicStop != y.prevMusicStop) {
        return false;
    }
    for (std::size_t k = 0; k < kAnswers; ++k) {
        const std::int32_t s = a.targets[i][k];
        const std::int32_t t = b.targets[j][k];
        if (AnswerText(x, k) != AnswerText(y, k) || (s == kNone) != (t == kNone) ||
            (s != kNone && a.messageClasses[s] != b.messageClasses[t])) {
            return false;
        }
    }
    return true;
}

// How alike two messages are, 0 to 1: the share of the longer one that their
// common beginning and end make up.
double Similarity(std::string_view a, std::string_view b) {
    const std::size_t longer = std::max(a.size(), b.size());
    // Two empty messages count as fully alike.
    if (longer == 0) {
        return 1;
    }
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t prefix = 0;
    // "The cat sat" against "The cat sits" shares the prefix "The cat s" (9) and no suffix ('t'
    // against 's'), giving 9 / 12 = 0.75.
    while (prefix < shorter && a[prefix] == b[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // The suffix is bounded by what the prefix left of the shorter message, so the two never
    // overlap and the result stays at most 1.
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    return static_cast<double>(prefix + suffix) / static_cast<double>(longer);
}

// A pairing is always written to both oldOf and nowOf, so each is the inverse of the other.
struct Matching {
    std::vector<std::int32_t> oldOf;  // per dialog now: its old dialog, or kNone
    std::vector<std::int32_t> nowOf;  // per old dialog: its dialog now, or kNone
    std::vector<bool> bySimilarity;   // per dialog now
};

// Pairs each dialog now with an unpaired old one of the same key when
// accept agrees; candidates are tried in file order.
template <typename Key, typename Accept>
void MatchBy(const Version& old, const Version& now, Matching& matching, Key key, Accept accept) {
    // The candidates are old dialogs left unpaired by earlier passes. Sorting by (key, index)
    // keeps file order within one key, and lower_bound with index 0 lands on the start of a key's
    // run.
    std::vector<std::pair<std::size_t, std::int32_t>> candidates;
    candidates.reserve(old.dialogs.size());
    for (std::size_t i = 0; i < old.dialogs.size(); ++i) {
        if (matching.nowOf[i] == kNone) {
            candidates.emplace_back(key(old, i), static_cast<std::int32_t>(i));
        }
    }
    std::sort(candidates.begin(), candidates.end());
    // Per run of one key, where its first unpaired candidate stands: many
    // dialogs may share a message, and each pairing starts there.
    std::vector<std::size_t> firstOpen(candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        firstOpen[c] = c;
    }
    for (std::size_t j = 0; j < now.dialogs.size(); ++j) {
        if (matching.oldOf[j] != kNone) {
            continue;
        }
        const std::size_t wanted = key(now, j);
        const auto run = std::lower_bound(candidates.begin(), candidates.end(),
                                          std::make_pair(wanted, std::int32_t{0}));
        if (run == candidates.end() || run->first != wanted) {
            continue;
        }
        const auto runStart = static_cast<std::size_t>(run - candidates.begin());
        // firstOpen only ever advances, because a paired candidate never becomes free again. A run
        // of many equal keys is therefore not rescanned from its start for each dialog now.
        std::size_t& open = firstOpen[runStart];
        while (open < candidates.size() && candidates[open].first == wanted &&
               matching.nowOf[candidates[open].second] != kNone) {
            ++open;
        }
        // A candidate that accept refuses stays open, and a later dialog now may still take it.
        for (std::size_t c = open; c < candidates.size() && candidates[c].first == wanted; ++c) {
            const std::int32_t i = candidates[c].second;
            if (matching.nowOf[i] == kNone && accept(static_cast<std::size_t>(i), j)) {
                matching.oldOf[j] = i;
                matching.nowOf[i] = static_cast<std::int32_t>(j);
                break;
            }
        }
    }
}

void MatchBySimilarMessage(const Version& old, const Version& now, Matching& matching) {
    std::vector<std::size_t> oldLeft;
    for (std::size_t i = 0; i < old.dialogs.size(); ++i) {
        if (matching.nowOf[i] == kNone) {
            oldLeft.push_back(i);
        }
    }
    // Each unpaired dialog now costs one comparison per old dialog still left. Once the budget
    // cannot pay for a whole scan, the pass stops. With 10,000 old dialogs left, at most about
    // 2,000 dialogs now are scanned.
    std::size_t budget = kSimilarityBudget;
    for (std::size_t j = 0; j < now.dialogs.size() && !oldLeft.empty(); ++j) {
        if (matching.oldOf[j] != kNone) {
            continue;
        }
        if (budget < oldLeft.size()) {
            return;
        }
        budget -= oldLeft.size();
        double best = kLeastSimilarity;
        std::size_t bestAt = oldLeft.size();
        for (std::size_t c = 0; c < oldLeft.size(); ++c) {
            const double alike =
                Similarity(old.dialogs[oldLeft[c]].message, now.dialogs[j].message);
            // The first candidate may equal the threshold exactly, but after that only a strictly
            // higher similarity replaces it, so among equals the earliest old dialog wins.
            if (alike >= best && (bestAt == oldLeft.size() || alike > best)) {
                best = alike;
                bestAt = c;
            }
        }
        if (bestAt < oldLeft.size()) {
            const std::size_t i = oldLeft[bestAt];
            matching.oldOf[j] = static_cast<std::int32_t>(i);
            matching.nowOf[i] = static_cast<std::int32_t>(j);
            matching.bySimilarity[j] = true;
            // A paired old dialog leaves the pool: later dialogs now cannot take it, and their
            // scans grow cheaper. Dialogs now pick in file order, so earlier ones choose first.
            oldLeft.erase(oldLeft.begin() + static_cast<std::ptrdiff_t>(bestAt));
        }
    }
}

Matching Match(const Version& old, const Version& now) {
    Matching matching{std::vector<std::int32_t>(now.dialogs.size(), kNone),
                      std::vector<std::int32_t>(old.dialogs.size(), kNone),
                      std::vector<bool>(now.dialogs.size(), false)};
    // The signature pass runs first so that, among many dialogs sharing a message, the one whose
    // answers and targets also agree is paired before the looser message pass can take another.
    MatchBy(old, now, matching, Signature,
            [&](std::size_t i, std::size_t j) { return SameSignature(old, i, now, j); });
    MatchBy(
        old, now, matching,
        [](const Version& version, std::size_t d) { return version.messageHashes[d]; },
        [&](std::size_t i, std::size_t j) {
            // The hash only groups candidates; comparing classes rules out messages whose hashes
            // merely collide.
            return old.messageClasses[i] == now.messageClasses[j];
        });
    MatchBySimilarMessage(old, now, matching);
    return matching;
}

// A message as a finding quotes it: its beginning, on one line.
std::string Shown(const std::string& message) {
    constexpr std::size_t kShown = 60;
    std::string shown = TerminalText(message);
    if (shown.size() > kShown) {
        std::size_t cut = kShown;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a
        // character's first byte and never splits one.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        shown = shown.substr(0, cut) + "...";
    }
    return "\"" + shown + "\"";
}

// "to \"The waiter shrugs...\"", or "nowhere".
std::string Leads(const Version& version, std::int32_t to) {
    return to == kNone ? std::string("nowhere") : "to " + Shown(version.dialogs[to].message);
}

// Holds references to both versions, the line map and the matching, so all of them must outlive
// Run. Run moves its findings out and is meant to be called once.
class Comparison {
  public:
    Comparison(const Version& old, const Version& now, const StoryLines& lines,
               const Matching& matching)
        : old_(old), now_(now), lines_(lines), matching_(matching) {}

    Findings Run() {
        for (std::size_t j = 0; j < now_.dialogs.size(); ++j) {
            if (matching_.oldOf[j] == kNone) {
                Add(Header(j), Severity::Note, "dialog-added",
                    DialogName(j) + " " + Shown(now_.dialogs[j].message) +
                        " is new: no dialog of the old version matches it");
                continue;
            }
            if (matching_.bySimilarity[j]) {
                const std::int32_t i = matching_.oldOf[j];
                Add(Header(j), Severity::Note, "dialog-edited",
                    DialogName(j) + " is taken for dialog " + std::to_string(i) +
                        " of the old version, whose message " + Shown(old_.dialogs[i].message) +
                        " is the most similar");
            }
            // Every paired dialog has its answers compared, whichever pass paired it.
            CompareAnswers(static_cast<std::size_t>(matching_.oldOf[j]), j);
        }
        for (std::size_t i = 0; i < old_.dialogs.size(); ++i) {
            if (matching_.nowOf[i] == kNone) {
                ReportRemoved(i);
            }
            const bool wasEnding = old_.IsEnding(i) && old_.reachable[i];
            const std::int32_t j = matching_.nowOf[i];
            if (wasEnding && (j == kNone || !now_.reachable[j])) {
                Add(j == kNone ? 1 : Header(j), Severity::Warning, "ending-lost",
                    "the ending " + Shown(old_.dialogs[i].message) +
                        " of the old version is no longer reachable");
            }
        }
        // Puts the findings in line order, keeps the order of findings on one line, and drops
        // exact duplicates.
        SortFindings(findings_);
        return std::move(findings_);
    }

  private:
    void Add(std::size_t line, Severity severity, FindingId id, std::string message) {
        findings_.push_back({line, severity, id, std::move(message)});
    }

    std::string DialogName(std::size_t j) const { return "[dialog" + std::to_string(j) + "]"; }

    std::size_t Header(std::size_t j) const {
        const DialogLines* dialog = lines_.Dialog(static_cast<std::int32_t>(j));
        return dialog == nullptr || dialog->header == 0 ? 1 : dialog->header;
    }

    // The line of answer k of dialog j now: its direction, else its text,
    // else its header.
    std::size_t AnswerLine(std::size_t j, std::size_t k) const {
        const DialogLines* dialog = lines_.Dialog(static_cast<std::int32_t>(j));
        if (dialog != nullptr) {
            for (const std::size_t key : {kDirectionKeys[k], kAnswerKeys[k]}) {
                if (dialog->keys[key] != 0) {
                    return dialog->keys[key];
                }
            }
        }
        return Header(j);
    }

    // The answer of old dialog i with the text of answer k now: the same
    // place first, then any.
    std::optional<std::size_t> OldAnswer(std::size_t i, const std::string& text,
                                         std::size_t k) const {
        // Answers are matched by text, so an answer moved to another slot is still compared with
        // its old target. Trying the same slot first favours the unmoved answer when two answers
        // share a text.
        if (AnswerText(old_.dialogs[i], k) == text) {
            return k;
        }
        for (std::size_t m = 0; m < kAnswers; ++m) {
            if (AnswerText(old_.dialogs[i], m) == text) {
                return m;
            }
        }
        return std::nullopt;
    }

    void CompareAnswers(std::size_t i, std::size_t j) {
        for (std::size_t k = 0; k < kAnswers; ++k) {
            const std::string& text = AnswerText(now_.dialogs[j], k);
            const std::optional<std::size_t> was = OldAnswer(i, text, k);
            // An answer whose text is new has no old target to compare with and is not reported.
            if (!was) {
                continue;
            }
            const std::int32_t oldTarget = old_.targets[i][*was];
            // The expected target is the current match of the old target, or kNone when the old
            // target had no match.
            const std::int32_t expected = oldTarget == kNone ? kNone : matching_.nowOf[oldTarget];
            const std::int32_t target = now_.targets[j][k];
            if (target == expected) {
                continue;
            }
            if (expected == kNone && oldTarget != kNone && target == kNone) {
                continue;  // it led to a removed dialog: reported there
            }
            Add(AnswerLine(j, k), Severity::Warning, "answer-retargeted",
                AnswerKey(k) + " \"" + TerminalText(text) + "\" led " + Leads(old_, oldTarget) +
                    " and now leads " + Leads(now_, target));
        }
    }

    void ReportRemoved(std::size_t i) {
        const std::string what = "dialog " + std::to_string(i) + " of the old version, " +
                                 Shown(old_.dialogs[i].message) + ", has no match";
        bool placed = false;
        // Searches each old dialog that has a match now and had an answer leading to dialog i. For
        // each such answer, the first answer now with the same text gets a note at its line.
        for (std::size_t p = 0; p < old_.dialogs.size(); ++p) {
            const std::int32_t q = matching_.nowOf[p];
            for (std::size_t k = 0; k < kAnswers && q != kNone; ++k) {
                if (old_.targets[p][k] != static_cast<std::int32_t>(i)) {
                    continue;
                }
                const std::string& text = AnswerText(old_.dialogs[p], k);
                for (std::size_t m = 0; m < kAnswers; ++m) {
                    if (AnswerText(now_.dialogs[q], m) == text) {
                        Add(AnswerLine(q, m), Severity::Note, "dialog-removed",
                            what + "; " + AnswerKey(m) + " \"" + TerminalText(text) +
                                "\" led to it");
                        placed = true;
                        break;
                    }
                }
            }
        }
        if (!placed) {
            Add(1, Severity::Note, "dialog-removed", what);
        }
    }

    const Version& old_;
    const Version& now_;
    const StoryLines& lines_;
    const Matching& matching_;
    Findings findings_;
};

}  // namespace

StoryChanges CompareStories(const std::string& oldStoryFile, const std::string& storyFile) {
    // Only the current file gets StoryLines, because findings are placed at lines of the current
    // version.
    Version old = Read(IniDocument::FromBytes(oldStoryFile, ReadToolInput(oldStoryFile)));
    StoryLines lines;
    Version now = Read(IniDocument::Open(storyFile, &lines));
    // Classes must exist before Match, since both SameSignature and the message pass compare them.
    ClassifyMessages(old, now);
    const Matching matching = Match(old, now);
    StoryChanges changes;
    changes.findings = Comparison(old, now, lines, matching).Run();
    // Each dialog now lands in exactly one of the three counts, and removed counts the old dialogs
    // with no match.
    for (std::size_t j = 0; j < now.dialogs.size(); ++j) {
        if (matching.oldOf[j] == kNone) {
            ++changes.added;
        } else if (matching.bySimilarity[j]) {
            ++changes.matchedBySimilarMessage;
        } else {
            ++changes.matchedByMessage;
        }
    }
    changes.removed =
        static_cast<std::size_t>(std::count(matching.nowOf.begin(), matching.nowOf.end(), kNone));
    return changes;
}

std::string StoryChangesSummary(const StoryChanges& changes) {
    // Only the first count chooses between "dialog" and "dialogs"; the other phrases stay as they
    // are for any number.
    return "matched " + std::to_string(changes.matchedByMessage) +
           (changes.matchedByMessage == 1 ? " dialog" : " dialogs") + " by their message and " +
           std::to_string(changes.matchedBySimilarMessage) + " by a similar message; " +
           std::to_string(changes.added) + " added, " + std::to_string(changes.removed) +
           " removed";
}
