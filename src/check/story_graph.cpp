#include "check/story_graph.h"

namespace {

// Marks every dialog reachable from the starts along the given adjacency.
std::vector<bool> Flood(const std::vector<std::vector<std::int32_t>>& next,
                        std::vector<std::int32_t> pending) {
    std::vector<bool> seen(next.size(), false);
    for (const std::int32_t start : pending) {
        seen[start] = true;
    }
    while (!pending.empty()) {
        const std::int32_t at = pending.back();
        pending.pop_back();
        for (const std::int32_t to : next[at]) {
            if (!seen[to]) {
                seen[to] = true;
                pending.push_back(to);
            }
        }
    }
    return seen;
}

}  // namespace

StoryGraph AnalyseStory(const DialogTable& dialogs) {
    const std::size_t count = dialogs.size();
    std::vector<std::vector<std::int32_t>> forward(count);
    std::vector<std::vector<std::int32_t>> backward(count);
    StoryGraph graph;
    graph.ending.assign(count, true);
    std::vector<std::int32_t> endings;
    for (std::size_t at = 0; at < count; ++at) {
        for (const std::int32_t to : AnswerTargets(dialogs[at], count)) {
            if (to >= 0) {
                forward[at].push_back(to);
                backward[to].push_back(static_cast<std::int32_t>(at));
                graph.ending[at] = false;
            }
        }
        if (graph.ending[at]) {
            endings.push_back(static_cast<std::int32_t>(at));
        }
    }
    graph.reachable =
        count == 0 ? std::vector<bool>() : Flood(forward, std::vector<std::int32_t>{0});
    const std::vector<bool> leadsToEnding = Flood(backward, endings);
    graph.trapped.assign(count, false);
    for (std::size_t at = 0; at < count; ++at) {
        graph.trapped[at] = graph.reachable[at] && !leadsToEnding[at];
    }
    return graph;
}
