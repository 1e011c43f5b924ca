#include "check/story_check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "check/dialog_checker.h"
#include "check/media_check.h"
#include "check/story_lines.h"
#include "check/terminal_text.h"
#include "check/written_values.h"
#include "presentation/media_names.h"
#include "story/dialog_keys.h"
#include "story/heap_huge_pages.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"

namespace {

void CheckPaths(const StoryGraph& graph, const StoryLines& lines, Findings& findings) {
    for (std::size_t at = 0; at < graph.reachable.size(); ++at) {
        const DialogLines* dialog = lines.Dialog(static_cast<std::int32_t>(at));
        const std::size_t line = dialog == nullptr ? 0 : dialog->header;
        if (!graph.reachable[at]) {
            findings.push_back({line, Severity::Warning, "unreachable",
                                "dialog " + std::to_string(at) +
                                    " is never reached: no chain of answers leads to it from "
                                    "dialog 0"});
        } else if (graph.trapped[at]) {
            findings.push_back({line, Severity::Warning, "trapped",
                                "dialog " + std::to_string(at) +
                                    " never reaches an ending: from here only restart leaves"});
        }
    }
}

void AttachFindingsToDialogs(StoryCheck& check, const StoryLines& lines) {
    // The section a line stands in is the last one that starts at or before
    // it; the findings come in line order, and so do the starts.
    const std::vector<DialogHeader>& starts = lines.Headers();
    check.hasError.assign(check.dialogs.size(), false);
    check.dialogFindings.assign(check.dialogs.size(), {});
    std::size_t after = 0;
    for (std::size_t index = 0; index < check.findings.size(); ++index) {
        const Finding& finding = check.findings[index];
        while (after < starts.size() && starts[after].line <= finding.line) {
            ++after;
        }
        if (after == 0) {
            continue;
        }
        const auto number = static_cast<std::size_t>(starts[after - 1].number);
        if (number < check.hasError.size()) {
            check.hasError[number] = check.hasError[number] || finding.severity == Severity::Error;
            FindingRange& range = check.dialogFindings[number];
            range.begin = range.Empty() ? index : range.begin;
            range.end = index + 1;
        }
    }
}

// The findings about the story as a whole, which every re-check makes anew:
// media no dialog names and dialogs no path reaches or leaves.
constexpr FindingId kStoryWideFindings[] = {"unused-media", "unreachable", "trapped"};

bool IsStoryWide(const Finding& finding) {
    return std::find(std::begin(kStoryWideFindings), std::end(kStoryWideFindings), finding.id) !=
           std::end(kStoryWideFindings);
}

void CheckStoryWide(StoryCheck& check, MediaCheck& media, StoryGraph graph) {
    media.FindUnusedMedia(check.findings);
    check.graph = std::move(graph);
    CheckPaths(check.graph, *check.lines, check.findings);
}

// Whether a message names a line after the given one ("at line 12"), which an
// edit that adds or takes away lines above it would move.
bool NamesLineAfter(const std::string& message, std::size_t after) {
    static constexpr std::string_view kLine = "line ";
    for (std::size_t at = message.find(kLine); at != std::string::npos;
         at = message.find(kLine, at + 1)) {
        std::size_t number = 0;
        std::size_t digits = at + kLine.size();
        for (; digits < message.size() && message[digits] >= '0' && message[digits] <= '9' &&
               number <= after;
             ++digits) {
            number = number * 10 + static_cast<std::size_t>(message[digits] - '0');
        }
        if (digits > at + kLine.size() && number > after) {
            return true;
        }
    }
    return false;
}

std::size_t Moved(std::size_t line, std::ptrdiff_t by) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line) + by);
}

// Counts the media a dialog names as used, as its check would.
void NameMediaOf(const TdialogClass& dialog, MediaCheck& media) {
    for (const auto& [folder, name] :
         {std::pair{"pictures", &dialog.image}, std::pair{"music", &dialog.music},
          std::pair{"video", &dialog.video}}) {
        if (!name->empty()) {
            media.NameUsed(folder, *name);
        }
    }
}

}  // namespace

namespace {

// Hands each line to the checker's own observer and to one more.
class BothObservers : public IniLineObserver {
  public:
    BothObservers(IniLineObserver& first, IniLineObserver* second)
        : first_(first), second_(second) {}
    void OnLine(const IniLine& line) override {
        first_.OnLine(line);
        if (second_ != nullptr) {
            second_->OnLine(line);
        }
    }

  private:
    IniLineObserver& first_;
    IniLineObserver* second_;
};

// Work worth a second thread runs on one, or later on the caller's own where
// the system has no thread to spare; other work runs when it is waited for.
std::launch ApartIf(bool worth) {
    return worth ? std::launch::async | std::launch::deferred : std::launch::deferred;
}

// A story file's lines watched, and its text's encoding checked, apart from
// the reading of its dialogs: a large text's on a second thread, so that a
// check takes little longer than the player's load of the same story; a small
// one's when they are first needed. The text and the observer stay in place
// until the watch ends.
class WatchedLines {
  public:
    WatchedLines(std::string_view text, IniLineObserver& observer)
        : watch_(std::async(ApartIf(text.size() >= kWatchedApartFrom), [this, text, &observer] {
              const bool utf8 = IsValidUtf8(text);
              ReadingProgress progress(text, observer, readTo_);
              ObserveIniLines(text, progress);
              readTo_.store(text.size(), std::memory_order_release);
              return utf8;
          })) {}

    // Before this place of the text the watch is done with it.
    const std::atomic<std::size_t>& ReadTo() const { return readTo_; }
    // Waits for the watch to end, once, and raises what it raised; whether the
    // whole text is UTF-8.
    bool TextIsUtf8() { return watch_.get(); }

  private:
    static constexpr std::size_t kWatchedApartFrom = std::size_t{1} << 20;

    // Hands each line on and tells, every so many lines, where the line
    // handed on last begins.
    class ReadingProgress : public IniLineObserver {
      public:
        ReadingProgress(std::string_view text, IniLineObserver& observer,
                        std::atomic<std::size_t>& readTo)
            : text_(text), observer_(observer), readTo_(readTo) {}
        void OnLine(const IniLine& line) override {
            observer_.OnLine(line);
            if (++lines_ % kTellEvery == 0) {
                readTo_.store(static_cast<std::size_t>(line.text.data() - text_.data()),
                              std::memory_order_release);
            }
        }

      private:
        static constexpr std::size_t kTellEvery = 1024;
        std::string_view text_;
        IniLineObserver& observer_;
        std::atomic<std::size_t>& readTo_;
        std::size_t lines_ = 0;
    };

    std::atomic<std::size_t> readTo_{0};
    std::future<bool> watch_;
};

// From so many dialogs, their checks are worth a second thread.
constexpr std::size_t kInPartsFrom = 4096;

// Checks the story read from a document over a text that the caller keeps
// until the check returns, whose lines kept is watching.
StoryCheck CheckDocument(IniDocument story, std::shared_ptr<StoryLines> kept, WatchedLines& watch,
                         const std::string& storyFolder, const CheckOptions& options) {
    StoryCheck check;
    MediaCheck media(storyFolder, options.decode);
    const std::size_t textSize = story.Text().size();
    // The story file is read once, as the player reads it, and closed; of
    // each dialog, what its check needs of its values is kept, and the
    // answers' targets for the graph, instead of taking them from the table
    // again.
    WrittenValues written;
    std::vector<AnswerTargetList> targets;
    std::size_t length = 0;
    check.dialogs = ReadStoryOnceAndClose(
        story,
        [&](std::size_t count) {
            length = count;
            written.Reserve(count);
            targets.reserve(count);
            // Beside the table, the check keeps the answers' targets and what
            // the values say, and then the findings: more than the heap was
            // grown for when the file was read.
            GrowHeapInHugePages(textSize);
        },
        [&](const TdialogClass& dialog, DialogValues read) {
            written.Add(dialog, read);
            targets.push_back(AnswerTargets(dialog, length));
        });
    const bool textIsUtf8 = watch.TextIsUtf8();

    StoryLines& lines = *kept;
    check.lines = std::move(kept);
    check.findings = std::move(lines.LineFindings());
    Findings& findings = check.findings;
    if (length == 0) {
        const DialogLines* first = lines.Dialog(0);
        findings.push_back({first == nullptr ? 1 : first->header, Severity::Error, "no-dialog0",
                            "there is no [dialog0] with keys: the story is empty"});
    }
    CheckSectionsAfterTheEnd(lines, length, findings);
    // Room for about a finding a dialog, so that the list is seldom copied as
    // it grows.
    findings.reserve(findings.size() + length);
    // A large story's dialogs are checked in two parts at once: the last
    // quarter together with the graph on a second thread, which about evens
    // the two out. The findings of one line stay together, and the findings
    // are sorted by their lines.
    const DialogTable& dialogs = check.dialogs;
    const std::size_t firstPart = length >= kInPartsFrom ? length * 3 / 4 : length;
    const auto checkKeys = [&](DialogChecker& checker, std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            checker.CheckKeys(dialogs[at], *lines.Dialog(dialogs[at].id), written.Texts(at));
        }
    };
    StoryGraph graph;
    Findings laterFindings;
    std::future<void> later = std::async(ApartIf(firstPart < length), [&] {
        graph = AnalyseAnswerTargets(targets);
        laterFindings.reserve(length - firstPart);
        DialogChecker laterChecker(length, lines, media, laterFindings, textIsUtf8);
        checkKeys(laterChecker, firstPart, length);
    });
    DialogChecker dialogChecker(length, lines, media, findings, textIsUtf8);
    checkKeys(dialogChecker, 0, firstPart);
    // The media check keeps counts: the media are checked here alone.
    for (const TdialogClass& dialog : dialogs) {
        // Most dialogs name no media.
        if (!dialog.image.empty() || !dialog.music.empty() || !dialog.video.empty()) {
            dialogChecker.CheckMedia(dialog, *lines.Dialog(dialog.id));
        }
    }
    later.get();
    findings.insert(findings.end(), std::make_move_iterator(laterFindings.begin()),
                    std::make_move_iterator(laterFindings.end()));
    CheckStoryWide(check, media, std::move(graph));
    check.media = media.Counts();

    SortFindings(findings);
    AttachFindingsToDialogs(check, lines);
    return check;
}

// Hands each line of one section, read alone, to the checker's observer and
// to one more, numbered as in the whole file; counts the headers.
class SectionObservers : public IniLineObserver {
  public:
    SectionObservers(std::size_t linesBefore, IniLineObserver& first, IniLineObserver* second)
        : linesBefore_(linesBefore), both_(first, second) {}
    void OnLine(const IniLine& line) override {
        IniLine numbered = line;
        numbered.number += linesBefore_;
        if (line.kind == IniLineKind::Header) {
            if (headers_ == 0) {
                firstHeader_ = numbered.number;
                firstIsDialog_ = DialogNumberOf(line.name).has_value();
            }
            ++headers_;
        }
        both_.OnLine(numbered);
    }
    std::size_t Headers() const { return headers_; }
    // The first header's line, and whether it names a dialog.
    std::size_t FirstHeader() const { return firstHeader_; }
    bool FirstIsDialog() const { return firstIsDialog_; }

  private:
    std::size_t linesBefore_;
    BothObservers both_;
    std::size_t headers_ = 0;
    std::size_t firstHeader_ = 0;
    bool firstIsDialog_ = false;
};

// Whether an edit of the lines after header up to lastBefore, which added so
// many lines, moves a line that a message about another line names.
bool MovesNamedLine(const Findings& findings, std::size_t header, std::size_t lastBefore,
                    std::ptrdiff_t linesAdded) {
    return linesAdded != 0 &&
           std::any_of(findings.begin(), findings.end(), [&](const Finding& finding) {
               const bool readAgain = finding.line > header && finding.line <= lastBefore;
               return !readAgain && NamesLineAfter(finding.message, header);
           });
}

// Puts the findings of the lines after header read again, up to lastLine
// after the edit, in place of those up to lastBefore, and moves the findings
// of the lines after them. The findings about the story as a whole stay where
// they are, or go when they are made anew.
void TakeLinesReadAgain(Findings& findings, std::size_t header, std::size_t lastBefore,
                        std::size_t lastLine, Findings& readAgain, bool storyWideAnew) {
    std::erase_if(findings, [&](const Finding& finding) {
        if (IsStoryWide(finding)) {
            return storyWideAnew;
        }
        return finding.line > header && finding.line <= lastBefore;
    });
    const auto linesAdded =
        static_cast<std::ptrdiff_t>(lastLine) - static_cast<std::ptrdiff_t>(lastBefore);
    for (Finding& finding : findings) {
        if (finding.line > lastBefore) {
            finding.line = Moved(finding.line, linesAdded);
        }
    }
    // A line's own findings come first among those of the line, as in a
    // whole check.
    const auto at =
        std::find_if(findings.begin(), findings.end(),
                     [header](const Finding& finding) { return finding.line > header; });
    std::erase_if(readAgain, [&](const Finding& finding) {
        return finding.line <= header || finding.line > lastLine;
    });
    findings.insert(at, std::make_move_iterator(readAgain.begin()),
                    std::make_move_iterator(readAgain.end()));
}

}  // namespace

StoryCheck CheckStory(const std::string& storyFolder, const CheckOptions& options) {
    const std::string path = MediaPath(storyFolder, kStoryFileName);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error(path + ": no story file");
    }
    const std::unique_ptr<IniFileText> text = ReadIniFileText(path);
    auto lines = std::make_shared<StoryLines>();
    WatchedLines watch(text->view, *lines);
    // The text goes as the dialogs are read, behind the watch of its lines.
    return CheckDocument(IniDocument::OverTextReadAlong(path, *text, watch.ReadTo()),
                         std::move(lines), watch, storyFolder, options);
}

StoryCheck CheckStoryText(const std::string& storyFolder, std::string text,
                          const CheckOptions& options, IniLineObserver* observer) {
    const std::string path = MediaPath(storyFolder, kStoryFileName);
    const std::unique_ptr<IniFileText> read = IniFileTextOf(path, std::move(text));
    auto lines = std::make_shared<StoryLines>();
    BothObservers both(*lines, observer);
    WatchedLines watch(read->view, both);
    return CheckDocument(IniDocument::OverText(path, *read), std::move(lines), watch, storyFolder,
                         options);
}

bool RecheckDialogSection(StoryCheck& check, const std::string& storyFolder,
                          const EditedSection& edited, const CheckOptions& options,
                          IniLineObserver* observer) {
    const auto number = static_cast<std::size_t>(edited.dialog);
    if (!check.lines || edited.dialog < 0 || number >= check.dialogs.size() || edited.header == 0) {
        return false;
    }
    const DialogLines* before = check.lines->Dialog(edited.dialog);
    if (before == nullptr || before->header != edited.header) {
        return false;
    }
    StoryLines lines;
    SectionObservers seen(edited.header - 1, lines, observer);
    IniDocument section =
        IniDocument::FromBytes(MediaPath(storyFolder, kStoryFileName), edited.text, &seen);
    const DialogLines* after = lines.Dialog(edited.dialog);
    if (seen.Headers() != 1 || after == nullptr || after->header != edited.header ||
        !section.HasSection(DialogSection(edited.dialog))) {
        return false;
    }

    Findings& findings = check.findings;
    const std::size_t lastBefore = Moved(edited.lastLine, -edited.linesAdded);
    if (MovesNamedLine(findings, edited.header, lastBefore, edited.linesAdded)) {
        return false;
    }
    TakeLinesReadAgain(findings, edited.header, lastBefore, edited.lastLine, lines.LineFindings(),
                       true);
    WrittenValues written;
    check.dialogs[number] = ReadDialog(
        section, edited.dialog,
        [&written](const TdialogClass& dialog, DialogValues read) { written.Add(dialog, read); });
    check.lines->MoveLinesAfter(lastBefore, edited.linesAdded);
    check.lines->ReplaceDialog(edited.dialog, *after);

    MediaCheck media(storyFolder, options.decode);
    for (const TdialogClass& dialog : check.dialogs) {
        NameMediaOf(dialog, media);
    }
    DialogChecker dialogChecker(check.dialogs.size(), *check.lines, media, findings,
                                IsValidUtf8(section.Text()));
    dialogChecker.Check(check.dialogs[number], *after, written.Texts(0));
    CheckStoryWide(check, media, AnalyseStory(check.dialogs));
    section.Close();

    SortFindings(findings);
    AttachFindingsToDialogs(check, *check.lines);
    return true;
}

bool RecheckUnreadLines(StoryCheck& check, const std::string& storyFolder,
                        const EditedUnreadLines& edited, IniLineObserver* observer) {
    // Without a dialog the finding that says so may stand on line 1, which
    // the lines above the first header hold.
    if (!check.lines || check.dialogs.empty() || edited.lastLine <= edited.header) {
        return false;
    }
    StoryLines lines;
    SectionObservers seen(edited.header == 0 ? 0 : edited.header - 1, lines, observer);
    IniDocument read =
        IniDocument::FromBytes(MediaPath(storyFolder, kStoryFileName), edited.text, &seen);
    read.Close();
    const bool sameHeaders =
        edited.header == 0
            ? seen.Headers() == 0
            : seen.Headers() == 1 && seen.FirstHeader() == edited.header && !seen.FirstIsDialog();
    Findings& findings = check.findings;
    const std::size_t lastBefore = Moved(edited.lastLine, -edited.linesAdded);
    if (!sameHeaders || MovesNamedLine(findings, edited.header, lastBefore, edited.linesAdded)) {
        return false;
    }
    TakeLinesReadAgain(findings, edited.header, lastBefore, edited.lastLine, lines.LineFindings(),
                       false);
    check.lines->MoveLinesAfter(lastBefore, edited.linesAdded);
    SortFindings(findings);
    AttachFindingsToDialogs(check, *check.lines);
    return true;
}
