#include "check/story_graph.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The edges reversed: the dialogs that lead to dialog d are
// from[first[d]] to from[first[d + 1] - 1]. Two flat arrays for the whole
// story instead of a list per dialog; a story file has fewer than 2^32 lines,
// so its dialogs and answers are counted in 32 bits.
struct Predecessors {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> from;
};

// Marks every dialog reachable from the starts, where forEachNext(d, visit)
// visits each dialog that d leads to and ahead(d) asks for what forEachNext
// reads of d to be fetched.
template <typename ForEachNext, typename Ahead>
std::vector<bool> Flood(std::size_t count, std::vector<std::uint32_t> waiting,
                        const ForEachNext& forEachNext, const Ahead& ahead) {
    std::vector<bool> seen(count, false);
    // Each dialog waits at most once: the list never grows past them. The
    // dialogs are walked in the order they were found, so that each one's
    // neighbours are fetched long before they are read.
    waiting.reserve(count);
    for (const std::uint32_t start : waiting) {
        seen[start] = true;
    }
    for (std::size_t next = 0; next < waiting.size(); ++next) {
        forEachNext(waiting[next], [&](std::uint32_t to) {
            if (!seen[to]) {
                seen[to] = true;
                ahead(to);
                waiting.push_back(to);
            }
        });
    }
    return seen;
}

Predecessors ReversedAnswers(std::span<const AnswerTargetList> targets) {
    const std::size_t count = targets.size();
    Predecessors backward;
    backward.first.assign(count + 1, 0);
    for (const AnswerTargetList& list : targets) {
        for (const std::int32_t to : list) {
            if (to >= 0) {
                ++backward.first[static_cast<std::size_t>(to) + 1];
            }
        }
    }
    for (std::size_t d = 0; d < count; ++d) {
        backward.first[d + 1] += backward.first[d];
    }
    backward.from.assign(backward.first[count], 0);
    std::vector<std::uint32_t> filled(backward.first.begin(), backward.first.end() - 1);
    for (std::size_t at = 0; at < count; ++at) {
        for (const std::int32_t to : targets[at]) {
            if (to >= 0) {
                backward.from[filled[static_cast<std::size_t>(to)]++] =
                    static_cast<std::uint32_t>(at);
            }
        }
    }
    return backward;
}

}  // namespace

StoryGraph AnalyseStory(const DialogTable& dialogs) {
    std::vector<AnswerTargetList> targets;
    targets.reserve(dialogs.size());
    for (const TdialogClass& dialog : dialogs) {
        targets.push_back(AnswerTargets(dialog, dialogs.size()));
    }
    return AnalyseAnswerTargets(targets);
}

StoryGraph AnalyseAnswerTargets(std::span<const AnswerTargetList> targets) {
    const std::size_t count = targets.size();
    StoryGraph graph;
    graph.ending.assign(count, true);
    std::vector<std::uint32_t> endings;
    for (std::size_t at = 0; at < count; ++at) {
        graph.ending[at] = std::all_of(targets[at].begin(), targets[at].end(),
                                       [](std::int32_t to) { return to < 0; });
        if (graph.ending[at]) {
            endings.push_back(static_cast<std::uint32_t>(at));
        }
    }
    // Forward, each dialog's answers are one small array of their own.
    const auto answersOf = [&](std::uint32_t at, const auto& visit) {
        for (const std::int32_t to : targets[at]) {
            if (to >= 0) {
                visit(static_cast<std::uint32_t>(to));
            }
        }
    };
    graph.reachable = count == 0
                          ? std::vector<bool>()
                          : Flood(count, std::vector<std::uint32_t>{0}, answersOf,
                                  [&](std::uint32_t at) { __builtin_prefetch(&targets[at]); });
    const Predecessors backward = ReversedAnswers(targets);
    const auto predecessorsOf = [&](std::uint32_t at, const auto& visit) {
        for (std::uint32_t k = backward.first[at]; k < backward.first[at + 1]; ++k) {
            visit(backward.from[k]);
        }
    };
    const std::vector<bool> leadsToEnding =
        Flood(count, endings, predecessorsOf,
              [&](std::uint32_t at) { __builtin_prefetch(&backward.first[at]); });
    graph.trapped.assign(count, false);
    for (std::size_t at = 0; at < count; ++at) {
        graph.trapped[at] = graph.reachable[at] && !leadsToEnding[at];
    }
    return graph;
}
