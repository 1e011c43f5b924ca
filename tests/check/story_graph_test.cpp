/*
 * Tests AnswerTargets and AnalyseStory on small tables built by Story, whose dialog ids match
 * their positions. Each test reads the reachable, ending and trapped flags kept for each dialog,
 * where a loop is trapped only if it is reached from dialog 0 and has no way out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/story_graph.h"

namespace {

// Dialogs from their directions, one list of up to four a dialog.
DialogTable Story(const std::vector<std::vector<std::int32_t>>& directions) {
    DialogTable dialogs;
    for (std::size_t at = 0; at < directions.size(); ++at) {
        TdialogClass dialog;
        dialog.id = static_cast<std::int32_t>(at);
        // The k-th value of a list goes to the k-th direction field, so a list must hold at most
        // four values; fields not given keep whatever TdialogClass starts with.
        std::int32_t* fields[] = {&dialog.firstDirection, &dialog.secondDirection,
                                  &dialog.thirdDirection, &dialog.fourthDirection};
        for (std::size_t k = 0; k < directions[at].size(); ++k) {
            *fields[k] = directions[at][k];
        }
        dialogs.push_back(dialog);
    }
    return dialogs;
}

TEST(StoryGraphTest, AnswerTargetsKeepOnlyDirectionsInsideTheTable) {
    const DialogTable dialogs = Story({{1, 0, 5, -2}, {}});
    // With two dialogs only 1 is kept: 0, the out-of-range 5 and the negative -2 each become -1,
    // and the four positions stay in answer order.
    EXPECT_EQ(AnswerTargets(dialogs[0], dialogs.size()), (AnswerTargetList{1, -1, -1, -1}));
}

TEST(StoryGraphTest, ReachabilityFollowsAnswersFromDialog0Only) {
    // 0 -> 1 -> 3; 2 -> 3 is never reached; 4 leads nowhere at all.
    const StoryGraph graph = AnalyseStory(Story({{1}, {3}, {3}, {}, {}}));
    EXPECT_EQ(graph.reachable, (std::vector<bool>{true, true, false, true, false}));
    // Dialog 4 counts as an ending though it is never reached: an ending is any dialog with no
    // answer leading on.
    EXPECT_EQ(graph.ending, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(graph.trapped, (std::vector<bool>(5, false)));
}

TEST(StoryGraphTest, ALoopWithoutAWayOutIsTrappedButALoopWithOneIsNot) {
    // 0 -> 1 <-> 2 (trapped); 0 -> 3 <-> 4 -> 5 (an ending).
    const StoryGraph graph = AnalyseStory(Story({{1, 3}, {2}, {1}, {4}, {3, 5}, {}}));
    // Dialogs 1 and 2 only reach each other, while 3 and 4 can still get out to 5.
    EXPECT_EQ(graph.trapped, (std::vector<bool>{false, true, true, false, false, false}));
    EXPECT_EQ(graph.reachable, (std::vector<bool>(6, true)));
}

TEST(StoryGraphTest, UnreachableDialogsAreNeverTrapped) {
    const StoryGraph graph = AnalyseStory(Story({{}, {2}, {1}}));
    EXPECT_EQ(graph.trapped, (std::vector<bool>(3, false)));
    EXPECT_EQ(graph.reachable, (std::vector<bool>{true, false, false}));
}

TEST(StoryGraphTest, AnEmptyTableHasNothing) {
    const StoryGraph graph = AnalyseStory({});
    EXPECT_TRUE(graph.reachable.empty());
    EXPECT_TRUE(graph.trapped.empty());
}

// Two hundred thousand dialogs in one chain is deep enough that a recursive walk could exhaust the
// stack.
TEST(StoryGraphTest, ALongChainIsWalkedWithoutRecursion) {
    std::vector<std::vector<std::int32_t>> chain(200000);
    for (std::size_t at = 0; at + 1 < chain.size(); ++at) {
        chain[at] = {static_cast<std::int32_t>(at + 1)};
    }
    const StoryGraph graph = AnalyseStory(Story(chain));
    EXPECT_TRUE(graph.reachable.back());
    EXPECT_FALSE(graph.trapped.front());
}

}  // namespace
