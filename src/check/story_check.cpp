#include "check/story_check.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "check/answer_number.h"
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

constexpr std::size_t kMessage = DialogKeyIndex("message");
constexpr std::size_t kImage = DialogKeyIndex("image");
constexpr std::size_t kMusic = DialogKeyIndex("music");
constexpr std::size_t kVideo = DialogKeyIndex("video");
constexpr std::size_t kPrevMusicStop = DialogKeyIndex("prevMusicStop");

std::string Quoted(std::string_view text) {
    return "\"" + TerminalText(text) + "\"";
}

class DialogChecker {
  public:
    // count: the dialogs in the story's table.
    // textIsUtf8: whether the story file's whole text is UTF-8. Every value
    // is a piece of the text cut next to ASCII bytes: where the whole text is
    // UTF-8, so is each value.
    DialogChecker(std::size_t count, const StoryLines& lines, MediaCheck& media, Findings& findings,
                  bool textIsUtf8)
        : count_(count),
          lines_(lines),
          media_(media),
          findings_(findings),
          textIsUtf8_(textIsUtf8) {}

    // written: what the dialog's values say, added at place at.
    void Check(const TdialogClass& dialog, const DialogLines& lines, const WrittenValues& written,
               std::size_t at) {
        const std::array<const std::string*, 4> answers = {
            &dialog.firstAnswer, &dialog.secondAnswer, &dialog.thirdAnswer, &dialog.fourthAnswer};
        const std::array<std::int32_t, 4> directions = {
            dialog.firstDirection, dialog.secondDirection, dialog.thirdDirection,
            dialog.fourthDirection};
        const bool ending = std::none_of(directions.begin(), directions.end(), [&](std::int32_t d) {
            return d > 0 && static_cast<std::size_t>(d) < count_;
        });
        for (std::size_t a = 0; a < 4; ++a) {
            CheckAnswer(written.DirectionNotNumber(at, a), lines, a, *answers[a], directions[a],
                        ending);
            CheckAnswerNumber(lines.keys[kAnswerKeys[a]], a, *answers[a]);
        }
        CheckText(lines.keys[kMessage], kMessage, dialog.message);
        for (std::size_t a = 0; a < 4; ++a) {
            CheckText(lines.keys[kAnswerKeys[a]], kAnswerKeys[a], *answers[a]);
        }
        CheckFlag(written.FlagWordAgainstReading(at), lines, dialog.prevMusicStop);
        if (!dialog.image.empty()) {
            media_.CheckPicture(dialog.image, lines.keys[kImage], findings_);
        }
        if (!dialog.music.empty()) {
            media_.CheckMusic(dialog.music, lines.keys[kMusic], findings_);
        }
        if (!dialog.video.empty()) {
            media_.CheckVideo(dialog.video, lines.keys[kVideo], findings_);
        }
    }

  private:
    void Add(std::size_t line, Severity severity, FindingId id, std::string message) {
        findings_.push_back({line, severity, id, std::move(message)});
    }

    // notNumber: the direction's text where it reads as 0 and is no number.
    void CheckAnswer(std::optional<std::string_view> notNumber, const DialogLines& lines,
                     std::size_t a, const std::string& answer, std::int32_t direction,
                     bool ending) {
        const std::string_view answerKey = kDialogKeys[kAnswerKeys[a]].name;
        const std::string_view directionKey = kDialogKeys[kDirectionKeys[a]].name;
        const std::size_t directionLine = lines.keys[kDirectionKeys[a]];
        const std::size_t answerLine = lines.keys[kAnswerKeys[a]];
        if (directionLine != 0 && direction == 0 &&
            !lines.WrittenAsSingleDigit(kDirectionKeys[a]) && notNumber) {
            Add(directionLine, Severity::Error, "direction-not-number",
                std::string(directionKey) + " " + Quoted(*notNumber) +
                    " is not a number, so it reads as 0 and the answer leads nowhere");
            return;
        }
        const bool inside = direction > 0 && static_cast<std::size_t>(direction) < count_;
        if (direction != 0 && !inside) {
            Add(directionLine, Severity::Error, "direction-outside",
                std::string(directionKey) + " leads to dialog " + std::to_string(direction) +
                    ", which is not in the story" + WhyNotInTheStory(direction));
        } else if (inside && answer.empty()) {
            Add(directionLine, Severity::Warning, "direction-without-answer",
                std::string(directionKey) + " leads to dialog " + std::to_string(direction) +
                    ", but " + std::string(answerKey) +
                    " is empty, so the reader never sees this answer");
        } else if (direction == 0 && !answer.empty()) {
            // A story file's findings are far fewer than 2^32: it has fewer
            // lines than that.
            nowhere_.push_back(
                {static_cast<std::uint32_t>(findings_.size()),
                 static_cast<std::uint8_t>(NowhereMessageIndex(a, directionLine == 0, ending))});
            Add(answerLine, Severity::Note, "answer-leads-nowhere", {});
        }
    }

  public:
    // Gives the findings that an answer leads nowhere their messages, once
    // every dialog is checked: the copies of the sixteen messages then stand
    // together in memory instead of between the dialogs' texts, and go as
    // quickly as those do.
    void WriteNowhereMessages() {
        for (const NowhereFinding& finding : nowhere_) {
            findings_[finding.at].message = NowhereMessage(finding.message);
        }
        nowhere_.clear();
    }

  private:
    static std::size_t NowhereMessageIndex(std::size_t a, bool noDirection, bool ending) {
        return a * 4 + (noDirection ? 2 : 0) + (ending ? 1 : 0);
    }

    // The most common finding of all has sixteen messages: each is built
    // once, when it is first needed.
    const std::string& NowhereMessage(std::size_t index) {
        std::string& message = nowhereMessages_[index];
        if (!message.empty()) {
            return message;
        }
        const std::size_t a = index / 4;
        const bool noDirection = (index & 2U) != 0;
        const bool ending = (index & 1U) != 0;
        const std::string_view answerKey = kDialogKeys[kAnswerKeys[a]].name;
        const std::string_view directionKey = kDialogKeys[kDirectionKeys[a]].name;
        message += answerKey;
        message += " leads nowhere: ";
        if (noDirection) {
            message += "there is no ";
            message += directionKey;
        } else {
            message += directionKey;
            message += " is 0";
        }
        message += ending ? "; this dialog is an ending, which a reader leaves only by typing "
                            "restart"
                          : "; choosing it does nothing";
        return message;
    }

    // What the author wrote for a dialog that is not in the story, where the
    // reader does not read it.
    std::string WhyNotInTheStory(std::int32_t number) const {
        const std::string dialog = "dialog " + std::to_string(number);
        const DialogLines* written = lines_.Dialog(number);
        if (written != nullptr && written->header != 0) {
            const std::string at = " at line " + std::to_string(written->header);
            if (static_cast<std::size_t>(number) == count_) {
                return "; [dialog" + std::to_string(number) + "]" + at + " holds no keys";
            }
            return "; " + dialog + " is written" + at + " but never read: dialog " +
                   std::to_string(count_) + " is missing";
        }
        const auto misnamed = lines_.MisnamedDialogs().find(number);
        if (misnamed != lines_.MisnamedDialogs().end()) {
            return "; the header at line " + std::to_string(misnamed->second) + " is meant as " +
                   dialog + " but is not read as one";
        }
        return {};
    }

    void CheckAnswerNumber(std::size_t line, std::size_t a, const std::string& answer) {
        const int place = static_cast<int>(a) + 1;
        if (const std::optional<std::string> number = MisplacedAnswerNumber(answer, place)) {
            Add(line, Severity::Note, "answer-number",
                std::string(kDialogKeys[kAnswerKeys[a]].name) + " begins with " +
                    TerminalText(*number) + ", but the reader types " + std::to_string(place) +
                    " to choose it");
        }
    }

    void CheckText(std::size_t line, std::size_t key, const std::string& text) {
        if (line != 0 && !textIsUtf8_ && !IsValidUtf8(text)) {
            Add(line, Severity::Warning, "text-encoding",
                std::string(kDialogKeys[key].name) +
                    " holds bytes that are not UTF-8; they show as \"?\"");
        }
    }

    // against: prevMusicStop's text where its word means the opposite.
    void CheckFlag(std::optional<std::string_view> against, const DialogLines& lines,
                   bool reading) {
        const std::size_t line = lines.keys[kPrevMusicStop];
        if (line == 0 || lines.WrittenAsSingleDigit(kPrevMusicStop) || !against) {
            return;
        }
        Add(line, Severity::Warning, "flag-value",
            "prevMusicStop " + Quoted(*against) + " reads as " + (reading ? "1" : "0") +
                ": only a value beginning with 1 stops the music");
    }

    std::size_t count_;
    const StoryLines& lines_;
    MediaCheck& media_;
    Findings& findings_;
    bool textIsUtf8_;
    std::array<std::string, 16> nowhereMessages_;
    // A finding that an answer leads nowhere, by its place among the
    // findings, and its message's index.
    struct NowhereFinding {
        std::uint32_t at = 0;
        std::uint8_t message = 0;
    };
    std::vector<NowhereFinding> nowhere_;
};

void CheckSectionsAfterTheEnd(const StoryLines& lines, std::size_t count, Findings& findings) {
    for (const DialogHeader& header : lines.Headers()) {
        const auto at = static_cast<std::size_t>(header.number);
        if (at < count) {
            continue;
        }
        std::string message =
            at == count
                ? "[dialog" + std::to_string(at) + "] holds no keys, so the story ends before it"
                : "[dialog" + std::to_string(at) + "] is never read: dialog " +
                      std::to_string(count) + " is missing, and the story ends there";
        findings.push_back({header.line, Severity::Warning, "unread-after-gap", message});
    }
}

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

// A story file's lines watched, and its text's encoding checked, apart from
// the reading of its dialogs: a large text's on a second thread, so that a
// check takes little longer than the player's load of the same story; a small
// one's when they are first needed. The text and the observer stay in place
// until the watch ends.
class WatchedLines {
  public:
    WatchedLines(std::string_view text, IniLineObserver& observer)
        : watch_(std::async(
              text.size() >= kWatchedApartFrom ? std::launch::async : std::launch::deferred,
              [text, &observer] {
                  ObserveIniLines(text, observer);
                  return IsValidUtf8(text);
              })) {}

    // Waits for the watch to end, once, and raises what it raised; whether the
    // whole text is UTF-8.
    bool TextIsUtf8() { return watch_.get(); }

  private:
    static constexpr std::size_t kWatchedApartFrom = std::size_t{1} << 20;
    std::future<bool> watch_;
};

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
            // What the check keeps beside the table took part of the heap
            // that was grown for the table's strings: it grows again from here.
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
    DialogChecker dialogChecker(length, lines, media, findings, textIsUtf8);
    for (std::size_t at = 0; at < check.dialogs.size(); ++at) {
        const TdialogClass& dialog = check.dialogs[at];
        dialogChecker.Check(dialog, *lines.Dialog(dialog.id), written, at);
    }
    dialogChecker.WriteNowhereMessages();
    CheckStoryWide(check, media, AnalyseAnswerTargets(targets));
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
    return CheckDocument(IniDocument::OverText(path, *text), std::move(lines), watch, storyFolder,
                         options);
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
    dialogChecker.Check(check.dialogs[number], *after, written, 0);
    dialogChecker.WriteNowhereMessages();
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
