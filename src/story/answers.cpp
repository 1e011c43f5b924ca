/*
 * Reads a dialog's answers by number, 1 to 4, and maps their directions to targets inside a table.
 */
#include "story/answers.h"

#include <array>
#include <stdexcept>

const std::string& AnswerText(const TdialogClass& dialog, int k) {
    const std::array<const std::string*, kAnswerCount> texts = {
        &dialog.firstAnswer, &dialog.secondAnswer, &dialog.thirdAnswer, &dialog.fourthAnswer};
    // A k outside 1 to 4 makes at throw std::out_of_range; this includes k of 0, which wraps to a
    // huge index.
    return *texts.at(static_cast<std::size_t>(k - 1));
}

namespace {

std::array<std::int32_t, kAnswerCount> Directions(const TdialogClass& dialog) {
    return {dialog.firstDirection, dialog.secondDirection, dialog.thirdDirection,
            dialog.fourthDirection};
}

}  // namespace

std::int32_t AnswerDirection(const TdialogClass& dialog, int k) {
    return Directions(dialog).at(static_cast<std::size_t>(k - 1));
}

AnswerTargetList AnswerTargets(const TdialogClass& dialog, std::size_t tableLength) {
    AnswerTargetList targets = Directions(dialog);
    for (std::int32_t& direction : targets) {
        // With tableLength 5, the directions {2, 0, 7, -3} become {2, -1, -1, -1}.
        const bool leads = direction > 0 && static_cast<std::size_t>(direction) < tableLength;
        direction = leads ? direction : -1;
    }
    return targets;
}
