/*
 * Checks one dialog at a time against the story's table and the lines it was read from, pushing
 * findings that carry a line, a severity, an id and a message. CheckKeys covers each answer and
 * its direction, answers that begin with a misplaced number, non-UTF-8 text and the prevMusicStop
 * flag. CheckMedia passes the image, music and video names to the shared media check. Check runs
 * the two in that order. A free function reports dialog headers at or past the table's end.
 */
#include "check/dialog_checker.h"

#include <algorithm>

#include "check/answer_number.h"
#include "check/terminal_text.h"
#include "story/dialog_keys.h"
#include "story/text_encoding.h"

namespace {

// The most common finding of all has sixteen messages, which its findings
// share.
const std::string& NowhereMessage(std::size_t a, bool noDirection, bool ending) {
    // The sixteen messages are built once, on the first call, at index answer*4, plus 2 when no
    // direction key is written, plus 1 when the dialog is an ending. For example, the third answer
    // (a=2) with its direction written as 0 in an ending dialog gives index 9: "... is 0; this
    // dialog is an ending ...".
    static const std::array<std::string, 16> messages = [] {
        std::array<std::string, 16> built;
        for (std::size_t index = 0; index < built.size(); ++index) {
            const std::size_t answer = index / 4;
            const std::string_view answerKey = kDialogKeys[kAnswerKeys[answer]].name;
            const std::string_view directionKey = kDialogKeys[kDirectionKeys[answer]].name;
            std::string& message = built[index];
            message += answerKey;
            message += " leads nowhere: ";
            if ((index & 2U) != 0) {
                message += "there is no ";
                message += directionKey;
            } else {
                message += directionKey;
                message += " is 0";
            }
            message += (index & 1U) != 0
                           ? "; this dialog is an ending, which a reader leaves only by typing "
                             "restart"
                           : "; choosing it does nothing";
        }
        return built;
    }();
    return messages[a * 4 + (noDirection ? 2 : 0) + (ending ? 1 : 0)];
}

// Key indices are fixed at compile time, so lines.keys is indexed directly without looking names
// up.
constexpr std::size_t kMessage = DialogKeyIndex("message");
constexpr std::size_t kImage = DialogKeyIndex("image");
constexpr std::size_t kMusic = DialogKeyIndex("music");
constexpr std::size_t kVideo = DialogKeyIndex("video");
constexpr std::size_t kPrevMusicStop = DialogKeyIndex("prevMusicStop");

std::string Quoted(std::string_view text) {
    return "\"" + TerminalText(text) + "\"";
}

}  // namespace

DialogChecker::DialogChecker(std::size_t count, const StoryLines& lines, MediaCheck& media,
                             Findings& findings, bool textIsUtf8)
    : count_(count), lines_(lines), media_(media), findings_(findings), textIsUtf8_(textIsUtf8) {}

void DialogChecker::Check(const TdialogClass& dialog, const DialogLines& lines,
                          const WrittenTexts& written) {
    CheckKeys(dialog, lines, written);
    CheckMedia(dialog, lines);
}

void DialogChecker::CheckKeys(const TdialogClass& dialog, const DialogLines& lines,
                              const WrittenTexts& written) {
    const std::array<const std::string*, 4> answers = {&dialog.firstAnswer, &dialog.secondAnswer,
                                                       &dialog.thirdAnswer, &dialog.fourthAnswer};
    const std::array<std::int32_t, 4> directions = {dialog.firstDirection, dialog.secondDirection,
                                                    dialog.thirdDirection, dialog.fourthDirection};
    // A dialog counts as an ending when none of its four directions points inside the table, that
    // is from 1 to count-1. Direction 0 and numbers outside the table both lead nowhere.
    const bool ending = std::none_of(directions.begin(), directions.end(), [&](std::int32_t d) {
        return d > 0 && static_cast<std::size_t>(d) < count_;
    });
    for (std::size_t a = 0; a < 4; ++a) {
        CheckAnswer(written.notNumbers[a], lines, a, *answers[a], directions[a], ending);
        // The full check, which builds the number's text, runs only where the quick test says the
        // answer may begin with a misplaced number.
        if (MayBeMisplacedAnswerNumber(*answers[a], static_cast<int>(a) + 1)) {
            CheckAnswerNumber(lines.keys[kAnswerKeys[a]], a, *answers[a]);
        }
    }
    // Only the message and the four answers are checked for their encoding here.
    if (!textIsUtf8_) {
        CheckText(lines.keys[kMessage], kMessage, dialog.message);
        for (std::size_t a = 0; a < 4; ++a) {
            CheckText(lines.keys[kAnswerKeys[a]], kAnswerKeys[a], *answers[a]);
        }
    }
    // The flag's value as read is passed on, so that the warning can say whether the key reads as
    // 1 or as 0.
    CheckFlag(written.flagAgainst, lines, dialog.prevMusicStop);
}

void DialogChecker::CheckMedia(const TdialogClass& dialog, const DialogLines& lines) {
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

void DialogChecker::Add(std::size_t line, Severity severity, FindingId id, FindingMessage message) {
    findings_.push_back({line, severity, id, std::move(message)});
}

void DialogChecker::CheckAnswer(std::optional<std::string_view> notNumber, const DialogLines& lines,
                                std::size_t a, const std::string& answer, std::int32_t direction,
                                bool ending) {
    const std::string_view answerKey = kDialogKeys[kAnswerKeys[a]].name;
    const std::string_view directionKey = kDialogKeys[kDirectionKeys[a]].name;
    const std::size_t directionLine = lines.keys[kDirectionKeys[a]];
    const std::size_t answerLine = lines.keys[kAnswerKeys[a]];
    // A direction key that is present, reads as 0, was not written as a single digit and has
    // non-number text gets only this finding; returning here keeps the checks below from adding a
    // second one for the same answer.
    if (directionLine != 0 && direction == 0 && !lines.WrittenAsSingleDigit(kDirectionKeys[a]) &&
        notNumber) {
        Add(directionLine, Severity::Error, "direction-not-number",
            std::string(directionKey) + " " + Quoted(*notNumber) +
                " is not a number, so it reads as 0 and the answer leads nowhere");
        return;
    }
    // Inside means 1 to count-1. With count 10, a direction of 10 or -3 is an error; a direction
    // of 5 with an empty answer is a warning; a direction of 0 with a non-empty answer gets the
    // shared note.
    const bool inside = direction > 0 && static_cast<std::size_t>(direction) < count_;
    if (direction != 0 && !inside) {
        Add(directionLine, Severity::Error, "direction-outside",
            std::string(directionKey) + " leads to dialog " + std::to_string(direction) +
                ", which is not in the story" + WhyNotInTheStory(direction));
    } else if (inside && answer.empty()) {
        Add(directionLine, Severity::Warning, "direction-without-answer",
            std::string(directionKey) + " leads to dialog " + std::to_string(direction) + ", but " +
                std::string(answerKey) + " is empty, so the reader never sees this answer");
    } else if (direction == 0 && !answer.empty()) {
        // The note goes on the answer's line. directionLine 0 means no direction key was written,
        // which selects the "there is no" wording.
        Add(answerLine, Severity::Note, "answer-leads-nowhere",
            FindingMessage::Shared(NowhereMessage(a, directionLine == 0, ending)));
    }
}

std::string DialogChecker::WhyNotInTheStory(std::int32_t number) const {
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
    // The misnamed headers map a number to the line of a header meant as that dialog.
    const auto misnamed = lines_.MisnamedDialogs().find(number);
    if (misnamed != lines_.MisnamedDialogs().end()) {
        return "; the header at line " + std::to_string(misnamed->second) + " is meant as " +
               dialog + " but is not read as one";
    }
    return {};
}

void DialogChecker::CheckAnswerNumber(std::size_t line, std::size_t a, const std::string& answer) {
    const int place = static_cast<int>(a) + 1;
    // The reader chooses an answer by typing its place from 1 to 4, so a number at the answer's
    // start that differs from that place gets a note.
    if (const std::optional<std::string> number = MisplacedAnswerNumberInFull(answer, place)) {
        Add(line, Severity::Note, "answer-number",
            std::string(kDialogKeys[kAnswerKeys[a]].name) + " begins with " +
                TerminalText(*number) + ", but the reader types " + std::to_string(place) +
                " to choose it");
    }
}

void DialogChecker::CheckText(std::size_t line, std::size_t key, const std::string& text) {
    if (line != 0 && !IsValidUtf8(text)) {
        Add(line, Severity::Warning, "text-encoding",
            std::string(kDialogKeys[key].name) +
                " holds bytes that are not UTF-8; they show as \"?\"");
    }
}

void DialogChecker::CheckFlag(std::optional<std::string_view> against, const DialogLines& lines,
                              bool reading) {
    const std::size_t line = lines.keys[kPrevMusicStop];
    // No warning when the key is absent, when it is written as a single digit, or when the caller
    // passed no text meaning the opposite.
    if (line == 0 || lines.WrittenAsSingleDigit(kPrevMusicStop) || !against) {
        return;
    }
    Add(line, Severity::Warning, "flag-value",
        "prevMusicStop " + Quoted(*against) + " reads as " + (reading ? "1" : "0") +
            ": only a value beginning with 1 stops the music");
}

// Headers below count belong to the table and are skipped. A header at count is reported as empty,
// and higher ones as unread behind a gap. With count 3, [dialog3] "holds no keys" and [dialog6] is
// "never read: dialog 3 is missing".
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
