#include "check/story_graph.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace {

// What is known of each dialog, one byte each in one array for the story.
enum DialogMark : std::uint8_t {
    kEnding = 1,
    kReached = 2,
    kLeadsToEnding = 4,
};

// The edges reversed: the dialogs that lead to dialog d are
// from[first[d]] to from[first[d + 1] - 1]. Two flat arrays for the whole
// story instead of a list per dialog; a story file has fewer than 2^32 lines,
// so its dialogs and answers are counted in 32 bits.
struct Predecessors {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> from;
};

// Gives mark to every dialog reachable from the first starts dialogs of
// waiting, which have it already, where forEachNext(d, visit) visits each
// dialog that d leads to and ahead(d) asks for what forEachNext reads of d to
// be fetched. Each dialog waits at most once: waiting holds one place for
// each. The dialogs are walked in the order they were found, so that each
// one's neighbours are fetched long before they are read.
template <typename ForEachNext, typename Ahead>
void Flood(std::span<std::uint8_t> marks, DialogMark mark, std::span<std::uint32_t> waiting,
           std::size_t starts, const ForEachNext& forEachNext, const Ahead& ahead) {
    std::size_t found = starts;
    for (std::size_t next = 0; next < found; ++next) {
        forEachNext(waiting[next], [&](std::uint32_t to) {
            if ((marks[to] & mark) == 0) {
                marks[to] |= mark;
                ahead(to);
                waiting[found++] = to;
            }
        });
    }
}

// first holds, for each dialog, the number of answers that lead to it, and
// one place more; what leads there is filled in from the back of each
// dialog's part, so that first ends up at the parts' beginnings.
Predecessors ReversedAnswers(std::span<const AnswerTargetList> targets,
                             std::vector<std::uint32_t> first) {
    const std::size_t count = targets.size();
    std::uint32_t total = 0;
    for (std::size_t d = 0; d < count; ++d) {
        total += first[d];
        first[d] = total;
    }
    first[count] = total;
    Predecessors backward{std::move(first), std::vector<std::uint32_t>(total)};
    for (std::size_t at = 0; at < count; ++at) {
        for (const std::int32_t to : targets[at]) {
            if (to >= 0) {
                backward.from[--backward.first[static_cast<std::size_t>(to)]] =
                    static_cast<std::uint32_t>(at);
            }
        }
    }
    return backward;
}

// The marks as the graph's three lists, each written once, bit after bit.
void WriteMarks(std::span<const std::uint8_t> marks, StoryGraph& graph) {
    graph.reachable.resize(marks.size());
    graph.trapped.resize(marks.size());
    graph.ending.resize(marks.size());
    auto reachable = graph.reachable.begin();
    auto trapped = graph.trapped.begin();
    auto ending = graph.ending.begin();
    for (const std::uint8_t mark : marks) {
        *reachable++ = (mark & kReached) != 0;
        *trapped++ = (mark & (kReached | kLeadsToEnding)) == kReached;
        *ending++ = (mark & kEnding) != 0;
    }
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
    if (count == 0) {
        return graph;
    }
    std::vector<std::uint8_t> marks(count, 0);
    std::vector<std::uint32_t> waiting(count);
    // One pass finds the endings, which wait first for the walk back to what
    // leads to them, and counts the answers that lead to each dialog.
    std::vector<std::uint32_t> ledTo(count + 1, 0);
    std::size_t endings = 0;
    for (std::size_t at = 0; at < count; ++at) {
        bool ending = true;
        for (const std::int32_t to : targets[at]) {
            if (to >= 0) {
                ending = false;
                ++ledTo[static_cast<std::size_t>(to)];
            }
        }
        if (ending) {
            marks[at] = kEnding | kLeadsToEnding;
            waiting[endings++] = static_cast<std::uint32_t>(at);
        }
    }
    const Predecessors backward = ReversedAnswers(targets, std::move(ledTo));
    Flood(
        marks, kLeadsToEnding, waiting, endings,
        [&](std::uint32_t at, const auto& visit) {
            for (std::uint32_t k = backward.first[at]; k < backward.first[at + 1]; ++k) {
                visit(backward.from[k]);
            }
        },
        [&](std::uint32_t at) { __builtin_prefetch(&backward.first[at]); });
    marks[0] |= kReached;
    waiting[0] = 0;
    // Forward, each dialog's answers are one small array of their own.
    Flood(
        marks, kReached, waiting, 1,
        [&](std::uint32_t at, const auto& visit) {
            for (const std::int32_t to : targets[at]) {
                if (to >= 0) {
                    visit(static_cast<std::uint32_t>(to));
                }
            }
        },
        [&](std::uint32_t at) { __builtin_prefetch(&targets[at]); });
    WriteMarks(marks, graph);
    return graph;
}
