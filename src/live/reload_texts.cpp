/*
 * Builds the one-line messages shown when the story file is read again. Three of them say how the
 * reader's place changed, and each ends by naming the dialog the reader is now at. The fourth says
 * why a reload was refused.
 */
#include "live/reload_texts.h"

namespace {

std::string YouAreAt(std::int32_t dialog) {
    return "; you are at dialog " + std::to_string(dialog) + ".";
}

}  // namespace

std::string AnswerLeadsElsewhereLine(int answer, std::int32_t dialog) {
    return "Story changed: answer " + std::to_string(answer) + " of dialog " +
           std::to_string(dialog) + " now leads elsewhere" + YouAreAt(dialog);
}

std::string AnswerLeadsNowhereLine(int answer, std::int32_t dialog) {
    return "Story changed: answer " + std::to_string(answer) + " of dialog " +
           std::to_string(dialog) + " now leads nowhere" + YouAreAt(dialog);
}

std::string StartGoneLine(std::int32_t formerStart) {
    return "Story changed: dialog " + std::to_string(formerStart) + ", where you started, is gone" +
           YouAreAt(0);
}

std::string NotReloadedLine(const std::string& reason) {
    std::string line = "Story not reloaded: " + reason;
    // A reason that already ends in a period, such as an exception text, gets no second one.
    if (!line.ends_with('.')) {
        line += '.';
    }
    return line;
}
