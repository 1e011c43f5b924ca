#include "story/answers.h"

#include <array>
#include <stdexcept>

const std::string& AnswerText(const TdialogClass& dialog, int k) {
    const std::array<const std::string*, kAnswerCount> texts = {
        &dialog.firstAnswer, &dialog.secondAnswer, &dialog.thirdAnswer, &dialog.fourthAnswer};
    return *texts.at(static_cast<std::size_t>(k - 1));
}

std::int32_t AnswerDirection(const TdialogClass& dialog, int k) {
    const std::array<std::int32_t, kAnswerCount> directions = {
        dialog.firstDirection, dialog.secondDirection, dialog.thirdDirection,
        dialog.fourthDirection};
    return directions.at(static_cast<std::size_t>(k - 1));
}

AnswerTargetList AnswerTargets(const TdialogClass& dialog, std::size_t tableLength) {
    AnswerTargetList targets{};
    for (int k = 1; k <= kAnswerCount; ++k) {
        const std::int32_t direction = AnswerDirection(dialog, k);
        const bool leads = direction > 0 && static_cast<std::size_t>(direction) < tableLength;
        targets[static_cast<std::size_t>(k - 1)] = leads ? direction : -1;
    }
    return targets;
}
