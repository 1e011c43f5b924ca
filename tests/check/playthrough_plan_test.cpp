/*
 * Tests PlanPlaythroughs and ShortestAnswersFromStart on DialogTable stories.
 * ExpectPlanCoversEveryAnswer replays each planned script from dialog 0 using only the four
 * direction fields. It checks that each step stands where the replay stands, that each typed
 * answer leads to a dialog numbered 1 to size-1, and that a script ends at its ending, with no
 * ending used twice. It also checks that every such answer of a reachable dialog gets followed and
 * that the plan's counters agree with a recount. Random stories come from RandomStory; two small
 * hand-built stories pin exact output.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "check/play/playthrough_plan.h"
#include "check/story_graph.h"

namespace {

// The answer must be 1 to 4; it picks the field at index answer-1.
std::int32_t DirectionOf(const TdialogClass& dialog, int answer) {
    const std::array<std::int32_t, 4> directions = {dialog.firstDirection, dialog.secondDirection,
                                                    dialog.thirdDirection, dialog.fourthDirection};
    return directions[static_cast<std::size_t>(answer - 1)];
}

// Stories with loops, traps, answers that lead nowhere or outside, and
// dialogs that nothing reaches.
DialogTable RandomStory(std::mt19937& random, std::size_t count) {
    DialogTable dialogs(count);
    for (std::size_t at = 0; at < count; ++at) {
        dialogs[at].id = static_cast<std::int32_t>(at);
        dialogs[at].message = "Dialog " + std::to_string(at);
        for (std::int32_t* direction :
             {&dialogs[at].firstDirection, &dialogs[at].secondDirection,
              &dialogs[at].thirdDirection, &dialogs[at].fourthDirection}) {
            // About one direction in three keeps the value DialogTable gives it. The rest take 0
            // to count+1, so 0, count and count+1 fall outside the targets the replay accepts.
            if (random() % 3 != 0) {
                *direction = static_cast<std::int32_t>(random() % (count + 2));
            }
        }
    }
    return dialogs;
}

// Plays the plan by the directions alone, as the commands would: every
// step is typed where the script stands, every answer that leads somewhere
// from a reachable dialog is followed, and each script ends at its ending.
void ExpectPlanCoversEveryAnswer(const DialogTable& dialogs) {
    const StoryGraph graph = AnalyseStory(dialogs);
    const PlaythroughPlan plan = PlanPlaythroughs(dialogs, graph);
    std::set<std::pair<std::int32_t, int>> followed;
    std::set<std::int32_t> endings;
    for (const PlannedScript& script : plan.scripts) {
        // Every script starts at dialog 0, and "restart" returns there.
        std::int32_t at = 0;
        for (const PlannedStep& step : script.steps) {
            ASSERT_EQ(step.dialog, at);
            if (step.command == "restart") {
                at = 0;
                continue;
            }
            const int answer = std::stoi(step.command);
            const std::int32_t to = DirectionOf(dialogs[at], answer);
            // A target counts only if it lies from 1 to size-1, so a planned answer never leads to
            // 0 or past the table.
            ASSERT_TRUE(to > 0 && static_cast<std::size_t>(to) < dialogs.size())
                << at << "." << answer << " leads nowhere";
            followed.insert({at, answer});
            at = to;
        }
        if (script.ending != PlannedScript::kNoEnding) {
            EXPECT_EQ(at, script.ending);
            // insert().second is false when an earlier script already ended at this dialog.
            EXPECT_TRUE(endings.insert(script.ending).second) << "two scripts end at " << at;
        }
    }
    std::size_t toFollow = 0;
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        for (int answer = 1; answer <= 4; ++answer) {
            const std::int32_t to = DirectionOf(dialogs[at], answer);
            if (graph.reachable[at] && to > 0 && static_cast<std::size_t>(to) < dialogs.size()) {
                ++toFollow;
                // The set holds each followed answer once, so the count is 1 exactly when the plan
                // followed it.
                EXPECT_EQ(followed.count({static_cast<std::int32_t>(at), answer}), 1U)
                    << at << "." << answer << " is never followed";
            }
        }
    }
    EXPECT_EQ(plan.answersToFollow, toFollow);
    // Each followed answer takes at least one typed command, and each ending to reach needs a
    // script of its own.
    EXPECT_GE(plan.Commands(), plan.answersToFollow);
    EXPECT_GE(plan.scripts.size(), plan.endingsToReach);
}

TEST(PlaythroughPlanTest, FollowsEveryAnswerOfGeneratedStories) {
    std::mt19937 random(5);
    for (int story = 0; story < 200; ++story) {
        SCOPED_TRACE("story " + std::to_string(story));
        // Story sizes cycle through 3 to 22 dialogs.
        ExpectPlanCoversEveryAnswer(RandomStory(random, 3 + story % 20));
    }
}

TEST(PlaythroughPlanTest, AWayIntoATrapEndsInRestart) {
    // 0 -> 1 (an ending), 0 -> 2 <-> 3 (a trap): one script, to ending 1.
    DialogTable dialogs(4);
    for (std::size_t at = 0; at < dialogs.size(); ++at) {
        dialogs[at].id = static_cast<std::int32_t>(at);
    }
    dialogs[0].firstDirection = 1;
    dialogs[0].secondDirection = 2;
    dialogs[2].firstDirection = 3;
    dialogs[3].firstDirection = 2;
    const PlaythroughPlan plan = PlanPlaythroughs(dialogs, AnalyseStory(dialogs));
    ASSERT_EQ(plan.scripts.size(), 1U);
    std::string commands;
    for (const PlannedStep& step : plan.scripts[0].steps) {
        commands += step.command + " ";
    }
    // Traced: 2 goes 0 to 2, 1 goes 2 to 3, 1 goes 3 back to 2, restart returns to 0, and 1
    // reaches ending 1. That covers the four answers 0.2, 2.1, 3.1 and 0.1.
    EXPECT_EQ(commands, "2 1 1 restart 1 ");
    EXPECT_EQ(plan.endingsToReach, 1U);
    EXPECT_EQ(plan.answersToFollow, 4U);
}

TEST(PlaythroughPlanTest, ShortestAnswersTakeEarlierAnswersFirst) {
    DialogTable dialogs(4);
    dialogs[0].firstDirection = 1;
    dialogs[0].secondDirection = 2;
    dialogs[1].secondDirection = 3;
    dialogs[2].firstDirection = 3;
    // ways[d] holds the answers from dialog 0 to d, or nothing when d cannot be reached.
    const auto ways = ShortestAnswersFromStart(dialogs);
    EXPECT_EQ(ways[0], std::vector<int>());
    // Both 0-1-3 (answers 1, 2) and 0-2-3 (answers 2, 1) take two steps; the way that starts with
    // the earlier answer is the one given.
    EXPECT_EQ(ways[3], (std::vector<int>{1, 2}));
    dialogs[0].secondDirection = 0;
    dialogs[1].secondDirection = 0;
    // With 0.2 and 1.2 set to 0, dialog 0 leads only to 1, and 1 leads nowhere, so 3 is out of
    // reach.
    EXPECT_FALSE(ShortestAnswersFromStart(dialogs)[3].has_value());
}

}  // namespace
