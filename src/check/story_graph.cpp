#include "check/story_graph.h"

#include <cstddef>

namespace {

// Each dialog's neighbours in one flat array: those of dialog d are
// targets[first[d]] to targets[first[d + 1] - 1]. Two arrays for the whole
// story instead of a list per dialog.
struct Adjacency {
    std::vector<std::size_t> first;
    std::vector<std::int32_t> targets;
};

// Marks every dialog reachable from the starts along the given adjacency.
std::vector<bool> Flood(const Adjacency& next, std::vector<std::int32_t> pending) {
    std::vector<bool> seen(next.first.size() - 1, false);
    // Each dialog waits at most once: the list never grows past them.
    pending.reserve(seen.size());
    for (const std::int32_t start : pending) {
        seen[start] = true;
    }
    while (!pending.empty()) {
        const auto at = static_cast<std::size_t>(pending.back());
        pending.pop_back();
        for (std::size_t k = next.first[at]; k < next.first[at + 1]; ++k) {
            const std::int32_t to = next.targets[k];
            if (!seen[to]) {
                seen[to] = true;
                pending.push_back(to);
            }
        }
    }
    return seen;
}

// The edges reversed, in the same form.
Adjacency Reversed(const Adjacency& forward) {
    const std::size_t count = forward.first.size() - 1;
    Adjacency backward;
    backward.first.assign(count + 1, 0);
    for (const std::int32_t to : forward.targets) {
        ++backward.first[static_cast<std::size_t>(to) + 1];
    }
    for (std::size_t d = 0; d < count; ++d) {
        backward.first[d + 1] += backward.first[d];
    }
    backward.targets.assign(forward.targets.size(), 0);
    std::vector<std::size_t> filled(backward.first.begin(), backward.first.end() - 1);
    for (std::size_t from = 0; from < count; ++from) {
        for (std::size_t k = forward.first[from]; k < forward.first[from + 1]; ++k) {
            const auto to = static_cast<std::size_t>(forward.targets[k]);
            backward.targets[filled[to]++] = static_cast<std::int32_t>(from);
        }
    }
    return backward;
}

}  // namespace

StoryGraph AnalyseStory(const DialogTable& dialogs) {
    const std::size_t count = dialogs.size();
    Adjacency forward;
    forward.first.reserve(count + 1);
    // Room for every answer: the targets are never copied as they grow, and
    // the room they leave unused is never touched.
    forward.targets.reserve(4 * count);
    forward.first.push_back(0);
    StoryGraph graph;
    graph.ending.assign(count, true);
    std::vector<std::int32_t> endings;
    for (std::size_t at = 0; at < count; ++at) {
        for (const std::int32_t to : AnswerTargets(dialogs[at], count)) {
            if (to >= 0) {
                forward.targets.push_back(to);
                graph.ending[at] = false;
            }
        }
        forward.first.push_back(forward.targets.size());
        if (graph.ending[at]) {
            endings.push_back(static_cast<std::int32_t>(at));
        }
    }
    graph.reachable =
        count == 0 ? std::vector<bool>() : Flood(forward, std::vector<std::int32_t>{0});
    const std::vector<bool> leadsToEnding = Flood(Reversed(forward), endings);
    graph.trapped.assign(count, false);
    for (std::size_t at = 0; at < count; ++at) {
        graph.trapped[at] = graph.reachable[at] && !leadsToEnding[at];
    }
    return graph;
}
