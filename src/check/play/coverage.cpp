/*
 * Tallies which dialogs the playthroughs showed and which answers they followed, over any number
 * of scripts. It measures them against the dialogs reachable from dialog 0 and the answers that
 * lead to a dialog of the story. The constructor fixes reachable_, leads_ and shortest_ from the
 * table once. Visit and Follow then only set flags, and Report and WaysToUnfollowed read them. The
 * vectors are indexed by dialog number.
 */
#include "check/play/coverage.h"

#include "check/play/playthrough_plan.h"
#include "check/story_graph.h"

Coverage::Coverage(const DialogTable& dialogs)
    : reachable_(AnalyseStory(dialogs).reachable),
      leads_(dialogs.size()),
      visited_(dialogs.size(), false),
      followed_(dialogs.size()),
      shortest_(ShortestAnswersFromStart(dialogs)) {
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        // A negative target marks an answer that leads to no dialog of the story; leads_ records
        // the others.
        const AnswerTargetList targets = AnswerTargets(dialogs[at], dialogs.size());
        for (std::size_t k = 0; k < leads_[at].size(); ++k) {
            leads_[at][k] = targets[k] >= 0;
            followed_[at][k] = false;
        }
    }
}

void Coverage::Visit(std::int32_t dialog) {
    // A dialog number outside the table is ignored and counts nowhere.
    if (dialog >= 0 && static_cast<std::size_t>(dialog) < visited_.size()) {
        visited_[static_cast<std::size_t>(dialog)] = true;
    }
}

void Coverage::Follow(std::int32_t dialog, int answer) {
    // An answer outside 1 to 4 is ignored; answer 3 sets index 2.
    if (dialog >= 0 && static_cast<std::size_t>(dialog) < followed_.size() && answer >= 1 &&
        answer <= 4) {
        followed_[static_cast<std::size_t>(dialog)][static_cast<std::size_t>(answer - 1)] = true;
    }
}

// Example: {0, 1, 2, 3, 5}: at k=0 last runs to index 3, giving "0-3"; then k=4 gives "5". A run
// of two, such as 7 and 8, gives "7-8".
std::string NumberRanges(const std::vector<std::int32_t>& ascending) {
    if (ascending.empty()) {
        return "none";
    }
    std::string text;
    for (std::size_t k = 0; k < ascending.size();) {
        std::size_t last = k;
        while (last + 1 < ascending.size() && ascending[last + 1] == ascending[last] + 1) {
            ++last;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(ascending[k]);
        if (last > k) {
            text += '-' + std::to_string(ascending[last]);
        }
        k = last + 1;
    }
    return text;
}

std::string Coverage::Report() const {
    std::vector<std::int32_t> visited;
    std::vector<std::int32_t> neverVisited;
    std::string neverFollowed;
    std::size_t reachableCount = 0;
    std::size_t reachableVisited = 0;
    std::size_t answers = 0;
    std::size_t answersFollowed = 0;
    // The visited list includes unreachable dialogs that were shown, but the counts and the never
    // lists cover reachable dialogs only.
    for (std::size_t at = 0; at < visited_.size(); ++at) {
        const auto number = static_cast<std::int32_t>(at);
        if (visited_[at]) {
            visited.push_back(number);
        }
        if (!reachable_[at]) {
            continue;
        }
        ++reachableCount;
        if (visited_[at]) {
            ++reachableVisited;
        } else {
            neverVisited.push_back(number);
        }
        // An answer of a reachable dialog that leads nowhere is left out of both counts.
        for (std::size_t k = 0; k < leads_[at].size(); ++k) {
            if (!leads_[at][k]) {
                continue;
            }
            ++answers;
            if (followed_[at][k]) {
                ++answersFollowed;
            } else {
                // Answers are written 1-based: index 1 of dialog 3 gives "3.2".
                neverFollowed += (neverFollowed.empty() ? "" : ", ") + std::to_string(at) + '.' +
                                 std::to_string(k + 1);
            }
        }
    }
    return "coverage: " + std::to_string(reachableVisited) + " of " +
           std::to_string(reachableCount) + " reachable dialogs visited, " +
           std::to_string(answersFollowed) + " of " + std::to_string(answers) +
           " answers followed\n" + "visited: " + NumberRanges(visited) + '\n' +
           "never visited: " + NumberRanges(neverVisited) + '\n' +
           "never followed: " + (neverFollowed.empty() ? "none" : neverFollowed) + '\n';
}

std::string Coverage::WaysToUnfollowed() const {
    std::string lines;
    for (std::size_t at = 0; at < visited_.size(); ++at) {
        // A dialog with no recorded way from dialog 0 gets no line.
        if (!reachable_[at] || !shortest_[at]) {
            continue;
        }
        for (std::size_t k = 0; k < leads_[at].size(); ++k) {
            if (!leads_[at][k] || followed_[at][k]) {
                continue;
            }
            lines += std::to_string(at) + '.' + std::to_string(k + 1) + ':';
            // The line holds the shortest answers to reach the dialog, then the unfollowed answer:
            // dialog 17 reached by 1 1 2 1, with answer 3, gives "17.3: 1 1 2 1 3".
            for (const int answer : *shortest_[at]) {
                lines += ' ' + std::to_string(answer);
            }
            lines += ' ' + std::to_string(k + 1) + '\n';
        }
    }
    return lines;
}
