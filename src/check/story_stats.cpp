/*
 * Works out the story's numbers from its dialog table and reachability graph: dialog, answer and
 * word counts, endings, unreachable dialogs, loops, and the shortest and longest chain from dialog
 * 0 to each ending. ComputeStoryStats builds the answers that lead to a dialog as an adjacency
 * list and splits the dialogs reachable from dialog 0 into strongly connected parts. It then walks
 * those parts in topological order for the longest chains and runs a breadth-first search for the
 * shortest ones. Each chain's word total adds up the per-dialog counts from CountWords.
 */
#include "check/story_stats.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

namespace {

// Means no dialog: not yet visited, no predecessor, in no part, or no loop before it.
constexpr std::int32_t kNone = -1;

using Adjacency = std::vector<std::vector<std::int32_t>>;

// The answers that lead somewhere, for every dialog.
Adjacency ForwardAnswers(const DialogTable& dialogs) {
    Adjacency next(dialogs.size());
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        for (const std::int32_t to : AnswerTargets(dialogs[at], dialogs.size())) {
            // Negative targets lead to no dialog of the story and are dropped, so every stored
            // target indexes dialogs.
            if (to >= 0) {
                next[at].push_back(to);
            }
        }
    }
    return next;
}

std::size_t DialogWords(const TdialogClass& dialog) {
    return CountWords(dialog.message) + CountWords(dialog.firstAnswer) +
           CountWords(dialog.secondAnswer) + CountWords(dialog.thirdAnswer) +
           CountWords(dialog.fourthAnswer);
}

// The strongly connected parts of the dialogs reachable from dialog 0, by
// Tarjan's method without recursion. Parts come out in reverse topological
// order: every part after the parts its answers lead to.
struct Parts {
    std::vector<std::int32_t> partOf;
    std::vector<std::vector<std::int32_t>> members;
};

Parts StronglyConnectedParts(const Adjacency& next, const std::vector<bool>& reachable) {
    const std::size_t count = next.size();
    Parts parts;
    parts.partOf.assign(count, kNone);
    // With no dialogs, or dialog 0 unreachable, every partOf stays kNone.
    if (count == 0 || !reachable[0]) {
        return parts;
    }
    std::vector<std::int32_t> order(count, kNone);
    std::vector<std::int32_t> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<std::int32_t> stack;
    // The walk: a dialog and the index of its next answer to look at.
    std::vector<std::pair<std::int32_t, std::size_t>> walk = {{0, 0}};
    std::int32_t counter = 0;
    order[0] = low[0] = counter++;
    stack.push_back(0);
    onStack[0] = true;
    while (!walk.empty()) {
        // These references must not be used after walk grows at the emplace_back, which may move
        // its storage; the continue right after that keeps this so.
        auto& [at, nextAnswer] = walk.back();
        if (nextAnswer < next[at].size()) {
            const std::int32_t to = next[at][nextAnswer++];
            if (order[to] == kNone) {
                order[to] = low[to] = counter++;
                stack.push_back(to);
                onStack[to] = true;
                walk.emplace_back(to, 0);
            } else if (onStack[to]) {
                // A dialog still on the stack belongs to a part not yet closed, so its visit order
                // can lower low.
                low[at] = std::min(low[at], order[to]);
            }
            continue;
        }
        const std::int32_t done = at;
        walk.pop_back();
        if (!walk.empty()) {
            // A finished dialog passes its low up to the dialog it was reached from.
            low[walk.back().first] = std::min(low[walk.back().first], low[done]);
        }
        // Only a dialog whose low equals its own order roots a part; the part is it and everything
        // above it on the stack.
        if (low[done] != order[done]) {
            continue;
        }
        std::vector<std::int32_t> part;
        std::int32_t member = kNone;
        do {
            member = stack.back();
            stack.pop_back();
            onStack[member] = false;
            // A part's number is the index it takes in members, so parts with no answers leaving
            // them close first.
            parts.partOf[member] = static_cast<std::int32_t>(parts.members.size());
            part.push_back(member);
        } while (member != done);
        // Sorted so every loop lists its dialogs in ascending order.
        std::sort(part.begin(), part.end());
        parts.members.push_back(std::move(part));
    }
    return parts;
}

// The chain that the predecessors record, from dialog 0 to the given dialog.
StoryChain ChainTo(std::int32_t last, const std::vector<std::int32_t>& previous,
                   const std::vector<std::size_t>& words) {
    StoryChain chain;
    // Walks predecessors back to dialog 0, whose predecessor is kNone; with previous[3] = 1 and
    // previous[1] = 0 it collects 3, 1, 0, which is then reversed.
    for (std::int32_t at = last; at != kNone; at = previous[at]) {
        chain.dialogs.push_back(at);
        chain.words += words[at];
    }
    std::reverse(chain.dialogs.begin(), chain.dialogs.end());
    return chain;
}

// Fewest dialogs from dialog 0, by a breadth-first search.
std::vector<std::int32_t> ShortestPredecessors(const Adjacency& next) {
    std::vector<std::int32_t> previous(next.size(), kNone);
    std::vector<bool> seen(next.size(), false);
    if (next.empty()) {
        return previous;
    }
    // Breadth-first, a dialog's first discovery comes by the fewest dialogs, so its predecessor is
    // never replaced.
    std::deque<std::int32_t> pending = {0};
    seen[0] = true;
    while (!pending.empty()) {
        const std::int32_t at = pending.front();
        pending.pop_front();
        for (const std::int32_t to : next[at]) {
            if (!seen[to]) {
                seen[to] = true;
                previous[to] = at;
                pending.push_back(to);
            }
        }
    }
    return previous;
}

}  // namespace

std::size_t CountWords(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    std::size_t words = 0;
    qsizetype start = 0;
    // Each piece between two boundaries counts once if it holds a letter or digit; "Hi, you"
    // splits into "Hi", ",", " ", "you" and counts 2.
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        for (qsizetype at = start; at < end; ++at) {
            if (text.at(at).isLetterOrNumber()) {
                ++words;
                break;
            }
        }
        start = end;
    }
    return words;
}

StoryStats ComputeStoryStats(const DialogTable& dialogs, const StoryGraph& graph) {
    const std::size_t count = dialogs.size();
    StoryStats stats;
    stats.dialogs = count;
    stats.words.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        const TdialogClass& dialog = dialogs[at];
        stats.words.push_back(DialogWords(dialog));
        stats.totalWords += stats.words.back();
        const std::array<const std::string*, 4> texts = {&dialog.firstAnswer, &dialog.secondAnswer,
                                                         &dialog.thirdAnswer, &dialog.fourthAnswer};
        const std::array<std::int32_t, 4> directions = {
            dialog.firstDirection, dialog.secondDirection, dialog.thirdDirection,
            dialog.fourthDirection};
        const AnswerTargetList targets = AnswerTargets(dialog, count);
        // An answer with empty text and direction 0 falls into neither total.
        for (std::size_t a = 0; a < 4; ++a) {
            if (targets[a] >= 0) {
                ++stats.answersLeading;
            } else if (!texts[a]->empty() || directions[a] != 0) {
                ++stats.answersLeadingNowhere;
            }
        }
        if (graph.reachable[at]) {
            ++stats.reachable;
            if (graph.ending[at]) {
                stats.endings.push_back(static_cast<std::int32_t>(at));
            }
        } else {
            stats.unreachable.push_back(static_cast<std::int32_t>(at));
        }
    }

    const Adjacency next = ForwardAnswers(dialogs);
    const Parts parts = StronglyConnectedParts(next, graph.reachable);
    // Reversed, the parts run in topological order; a single dialog answering itself is not a loop
    // here.
    for (auto part = parts.members.rbegin(); part != parts.members.rend(); ++part) {
        if (part->size() > 1) {
            stats.loops.push_back(*part);
        }
    }
    // Each loop is ascending and loops share no dialog, so the lexicographic sort orders them by
    // smallest dialog.
    std::sort(stats.loops.begin(), stats.loops.end());

    // Longest chains, over the parts in topological order: a dialog's longest
    // chain extends its predecessors' unless a loop lies before it.
    std::vector<std::int32_t> longest(count, 0);
    std::vector<std::int32_t> longestPrevious(count, kNone);
    std::vector<std::int32_t> loopBefore(count, kNone);
    // Topological order makes each dialog's longest and loopBefore final before its answers pass
    // them on.
    for (auto part = parts.members.rbegin(); part != parts.members.rend(); ++part) {
        const bool isLoop = part->size() > 1;
        for (const std::int32_t at : *part) {
            // A loop's dialogs record their own part, unless a loop before already reached them.
            if (isLoop && loopBefore[at] == kNone) {
                loopBefore[at] = parts.partOf[at];
            }
        }
        for (const std::int32_t at : *part) {
            for (const std::int32_t to : next[at]) {
                // Answers inside the same part add nothing to a chain over the condensed story.
                if (parts.partOf[to] == parts.partOf[at]) {
                    continue;
                }
                // Once a loop lies before a dialog, it passes that loop on instead of a chain
                // length.
                if (loopBefore[at] != kNone) {
                    if (loopBefore[to] == kNone) {
                        loopBefore[to] = loopBefore[at];
                    }
                } else if (longest[at] + 1 > longest[to] || longestPrevious[to] == kNone) {
                    longest[to] = longest[at] + 1;
                    longestPrevious[to] = at;
                }
            }
        }
    }

    const std::vector<std::int32_t> shortestPrevious = ShortestPredecessors(next);
    // Every ending is reachable, so the search reached it and its shortest chain starts at dialog
    // 0.
    for (const std::int32_t ending : stats.endings) {
        EndingChains chains;
        chains.ending = ending;
        chains.shortest = ChainTo(ending, shortestPrevious, stats.words);
        // When a loop lies before the ending, longest stays empty and the loop's dialogs are given
        // instead.
        if (loopBefore[ending] == kNone) {
            chains.longest = ChainTo(ending, longestPrevious, stats.words);
        } else {
            chains.loopOnTheWay = parts.members[loopBefore[ending]];
        }
        stats.chains.push_back(std::move(chains));
    }
    return stats;
}
