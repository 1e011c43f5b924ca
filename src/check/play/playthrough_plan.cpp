/*
 * Plans playthrough scripts that together follow every answer of every reachable dialog, and finds
 * the fewest answers from dialog 0 to each dialog. Planner keeps which answers are followed and
 * how many are left. Each Walk from dialog 0 takes an unfollowed answer at the current dialog if
 * one exists. Otherwise it goes by breadth-first search to the nearest dialog with one, or else
 * heads for an ending by a precomputed shortest way. PlanPlaythroughs puts walks reaching the same
 * ending into one script, joined by "restart" commands, and attaches walks that got stuck to the
 * next script.
 */
#include "check/play/playthrough_plan.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

namespace {

// Marks a dialog with no way to an ending in towardsEnding_, and an unset back-link in cameBy_.
constexpr std::int32_t kNone = -1;

struct Answer {
    int number = 0;  // 1 to 4
    std::int32_t to = 0;
};

// Answers with a negative target are left out, so an index into answers[at] is not the answer
// number. Example: if answer 1 leads nowhere, answers 2 and 3 sit at indexes 0 and 1.
std::vector<std::vector<Answer>> AnswersLeading(const DialogTable& dialogs) {
    std::vector<std::vector<Answer>> answers(dialogs.size());
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        const AnswerTargetList targets = AnswerTargets(dialogs[at], dialogs.size());
        for (std::size_t a = 0; a < targets.size(); ++a) {
            if (targets[a] >= 0) {
                answers[at].push_back({static_cast<int>(a) + 1, targets[a]});
            }
        }
    }
    return answers;
}

class Planner {
  public:
    Planner(const DialogTable& dialogs, const StoryGraph& graph)
        : graph_(graph), answers_(AnswersLeading(dialogs)) {
        // left_ starts at the number of answers of reachable dialogs; the planning loop runs until
        // it falls to zero.
        followed_.resize(answers_.size());
        for (std::size_t at = 0; at < answers_.size(); ++at) {
            followed_[at].assign(answers_[at].size(), false);
            if (graph_.reachable[at]) {
                left_ += answers_[at].size();
            }
        }
        // TowardsEndings reads answers_, so it must run after the member initializers.
        TowardsEndings();
    }

    std::size_t Left() const { return left_; }

    // One walk from dialog 0. Returns where it stops: at an ending, or where
    // no ending can be reached any more.
    std::int32_t Walk(std::vector<PlannedStep>& steps) {
        std::int32_t at = 0;
        // Each pass either follows an answer not followed before or steps one dialog closer to an
        // ending, so the walk ends.
        while (!graph_.ending[at]) {
            if (const std::optional<std::size_t> a = NextAnswer(at)) {
                at = Take(at, *a, steps);
                continue;
            }
            // The way ends at a dialog with an unfollowed answer, which the next pass takes by
            // NextAnswer.
            std::vector<std::pair<std::int32_t, std::size_t>> way = WayToUnfollowed(at);
            if (!way.empty()) {
                for (const auto& [from, a] : way) {
                    at = Take(from, a, steps);
                }
                continue;
            }
            // Nothing unfollowed is within reach and no ending is either, so the caller gets a
            // dialog that is no ending.
            if (towardsEnding_[at] == kNone) {
                return at;
            }
            at = Take(at, static_cast<std::size_t>(towardsEnding_[at]), steps);
        }
        return at;
    }

  private:
    std::int32_t Take(std::int32_t at, std::size_t a, std::vector<PlannedStep>& steps) {
        // A step records the dialog it is typed at and the answer number as its command text.
        steps.push_back({at, std::to_string(answers_[at][a].number)});
        // Following an answer again does not count it twice.
        if (!followed_[at][a]) {
            followed_[at][a] = true;
            --left_;
        }
        return answers_[at][a].to;
    }

    // An answer not yet followed, one towards an ending first.
    std::optional<std::size_t> NextAnswer(std::int32_t at) const {
        // An answer into a dialog that graph_.trapped marks is chosen only when every unfollowed
        // answer here leads to one; the first such answer is kept.
        std::optional<std::size_t> trapped;
        for (std::size_t a = 0; a < answers_[at].size(); ++a) {
            if (followed_[at][a]) {
                continue;
            }
            if (!graph_.trapped[answers_[at][a].to]) {
                return a;
            }
            trapped = trapped ? trapped : std::optional(a);
        }
        return trapped;
    }

    bool HasUnfollowed(std::int32_t at) const {
        return std::find(followed_[at].begin(), followed_[at].end(), false) != followed_[at].end();
    }

    // The answers to the nearest dialog with an answer not yet followed, by
    // a breadth-first search; empty when none is within reach.
    std::vector<std::pair<std::int32_t, std::size_t>> WayToUnfollowed(std::int32_t start) {
        // The stamps survive between searches: a dialog counts as seen only if its stamp equals
        // this search's number, so the vectors need no clearing. resize grows them only on the
        // first call.
        seenIn_.resize(answers_.size(), 0);
        cameBy_.resize(answers_.size(), {kNone, 0});
        ++search_;
        std::deque<std::int32_t> pending = {start};
        seenIn_[start] = search_;
        while (!pending.empty()) {
            const std::int32_t at = pending.front();
            pending.pop_front();
            // The start is excluded because Walk searches only after NextAnswer found nothing
            // unfollowed there.
            if (at != start && HasUnfollowed(at)) {
                std::vector<std::pair<std::int32_t, std::size_t>> way;
                // Back-links lead from the found dialog to the start, each naming the dialog and
                // answer index that led onward.
                for (std::int32_t back = at; back != start; back = cameBy_[back].first) {
                    way.push_back(cameBy_[back]);
                }
                std::reverse(way.begin(), way.end());
                return way;
            }
            for (std::size_t a = 0; a < answers_[at].size(); ++a) {
                const std::int32_t to = answers_[at][a].to;
                // Breadth-first order gives a way with the fewest answers.
                if (seenIn_[to] != search_) {
                    seenIn_[to] = search_;
                    cameBy_[to] = {at, a};
                    pending.push_back(to);
                }
            }
        }
        return {};
    }

    // For each dialog, the answer that starts its shortest way to an ending.
    void TowardsEndings() {
        const std::size_t count = answers_.size();
        // into[d] lists every (dialog, answer index) that leads to d, so the search can run
        // backwards from the endings.
        std::vector<std::vector<std::pair<std::int32_t, std::size_t>>> into(count);
        for (std::size_t at = 0; at < count; ++at) {
            for (std::size_t a = 0; a < answers_[at].size(); ++a) {
                into[answers_[at][a].to].emplace_back(static_cast<std::int32_t>(at), a);
            }
        }
        towardsEnding_.assign(count, kNone);
        std::vector<bool> seen(count, false);
        std::deque<std::int32_t> pending;
        // A search from all endings at once gives each dialog the first answer of a shortest way
        // to its nearest ending. Endings themselves, and dialogs that reach none, keep kNone.
        // Example: if 3 leads to ending 5 and 1 leads to 3, dialog 3 gets its answer to 5 and then
        // 1 gets its answer to 3.
        for (std::size_t at = 0; at < count; ++at) {
            if (graph_.ending[at]) {
                seen[at] = true;
                pending.push_back(static_cast<std::int32_t>(at));
            }
        }
        while (!pending.empty()) {
            const std::int32_t at = pending.front();
            pending.pop_front();
            for (const auto& [from, a] : into[at]) {
                if (!seen[from]) {
                    seen[from] = true;
                    towardsEnding_[from] = static_cast<std::int32_t>(a);
                    pending.push_back(from);
                }
            }
        }
    }

    const StoryGraph& graph_;
    std::vector<std::vector<Answer>> answers_;
    std::vector<std::vector<bool>> followed_;
    std::size_t left_ = 0;
    std::vector<std::int32_t> towardsEnding_;
    std::vector<unsigned> seenIn_;
    std::vector<std::pair<std::int32_t, std::size_t>> cameBy_;
    unsigned search_ = 0;
};

void Append(std::vector<PlannedStep>& steps, const std::vector<PlannedStep>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
}

}  // namespace

// Every step counts, "restart" commands included.
std::size_t PlaythroughPlan::Commands() const {
    std::size_t commands = 0;
    for (const PlannedScript& script : scripts) {
        commands += script.steps.size();
    }
    return commands;
}

PlaythroughPlan PlanPlaythroughs(const DialogTable& dialogs, const StoryGraph& graph) {
    PlaythroughPlan plan;
    if (dialogs.empty()) {
        return plan;
    }
    const std::vector<std::vector<Answer>> answers = AnswersLeading(dialogs);
    // mustReach marks each ending that an answer of a reachable dialog leads to; dialog 0 being an
    // ending counts only if some such answer leads back to it.
    std::vector<bool> mustReach(dialogs.size(), false);
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        if (!graph.reachable[at]) {
            continue;
        }
        // This is the same count Planner's left_ starts at.
        plan.answersToFollow += answers[at].size();
        for (const Answer& answer : answers[at]) {
            mustReach[answer.to] = mustReach[answer.to] || graph.ending[answer.to];
        }
    }
    plan.endingsToReach =
        static_cast<std::size_t>(std::count(mustReach.begin(), mustReach.end(), true));

    Planner planner(dialogs, graph);
    // Walks by the ending they reach, in the order the endings were first
    // reached; walks stuck in a trap wait for the next script.
    std::map<std::int32_t, std::size_t> scriptOf;
    std::vector<PlannedStep> stuck;
    // A story whose reachable dialogs have no answers gets no scripts.
    while (planner.Left() > 0) {
        std::vector<PlannedStep> walk;
        const std::int32_t ending = planner.Walk(walk);
        // A walk stuck at a dialog that is no ending is closed with a "restart" typed there and
        // waits in stuck.
        if (!graph.ending[ending]) {
            walk.push_back({ending, "restart"});
            Append(stuck, walk);
            continue;
        }
        // try_emplace keeps the first index for an ending, so scripts stay in the order their
        // endings were first reached.
        const auto [known, added] = scriptOf.try_emplace(ending, plan.scripts.size());
        if (added) {
            plan.scripts.push_back({ending, {}});
        }
        PlannedScript& script = plan.scripts[known->second];
        // A second or later walk to the same ending begins with a "restart" at that ending.
        if (!script.steps.empty()) {
            script.steps.push_back({ending, "restart"});
        }
        // Stuck walks go before the walk, each already closed by its own restart, so every walk in
        // the script starts at dialog 0.
        Append(script.steps, stuck);
        stuck.clear();
        Append(script.steps, walk);
    }
    if (!stuck.empty()) {
        if (plan.scripts.empty()) {
            // The last "restart" is dropped, so the script ends where its last walk got stuck.
            stuck.pop_back();
            plan.scripts.push_back({PlannedScript::kNoEnding, std::move(stuck)});
        } else {
            // Leftover stuck walks go in front of the first script's steps; each ends in a
            // restart, so that script's own walks still start at dialog 0.
            stuck.insert(stuck.end(), plan.scripts.front().steps.begin(),
                         plan.scripts.front().steps.end());
            plan.scripts.front().steps = std::move(stuck);
        }
    }
    return plan;
}

// A breadth-first search from dialog 0 gives each dialog the answer numbers of a way with the
// fewest answers, trying answers in number order. Dialog 0 gets an empty list, and dialogs never
// reached keep no value.
std::vector<std::optional<std::vector<int>>> ShortestAnswersFromStart(const DialogTable& dialogs) {
    std::vector<std::optional<std::vector<int>>> typed(dialogs.size());
    if (dialogs.empty()) {
        return typed;
    }
    const std::vector<std::vector<Answer>> answers = AnswersLeading(dialogs);
    typed[0] = std::vector<int>();
    std::deque<std::int32_t> pending = {0};
    while (!pending.empty()) {
        const std::int32_t at = pending.front();
        pending.pop_front();
        for (const Answer& answer : answers[at]) {
            if (!typed[answer.to]) {
                // Example: if dialog at is reached by 1 2 and its answer 3 leads to d, then d gets
                // 1 2 3.
                typed[answer.to] = *typed[at];
                typed[answer.to]->push_back(answer.number);
                pending.push_back(answer.to);
            }
        }
    }
    return typed;
}
