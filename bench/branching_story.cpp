/*
 * Writes a repeatable branching story: each numbered dialog gets one to three answers, each
 * pointing forward to the next unused dialog number or, rarely, back to an earlier one; once every
 * number is handed out, the remaining answers are dropped, so late dialogs become endings.
 */
#include "branching_story.h"

#include <fstream>
#include <random>
#include <stdexcept>

void WriteBranchingStory(std::int64_t dialogs, const std::string& path) {
    static const char* const kAnswers[] = {"first", "second", "third"};
    std::mt19937_64 random(20261216);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::int64_t next = 1;
    for (std::int64_t at = 0; at < dialogs; ++at) {
        file << "[dialog" << at << "]\nmessage=Scene " << at
             << ": the path turns again under the old trees.\n";
        const int answers = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < answers; ++k) {
            std::int64_t target = 0;
            if (at > 0 && random() % 100 < 3) {
                // Picks a number from 1 to at; for example, at 5 yields 1 to 5, so the link may
                // also loop to the current dialog.
                target = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(at));
            } else if (next < dialogs) {
                target = next++;
            }
            // Dialog 0 is never a target, so zero means the answer has nowhere to go and is left
            // out.
            if (target != 0) {
                file << kAnswers[k] << "Answer=" << k + 1 << ". Go on\n"
                     << kAnswers[k] << "Direction=" << target << "\n";
            }
        }
        file << "\n";
    }
    if (!file.flush()) {
        throw std::runtime_error("Could not write " + path);
    }
}
