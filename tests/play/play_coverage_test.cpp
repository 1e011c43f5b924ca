/*
 * Runs playthrough scripts over a small story with coverage turned on and checks the report. Each
 * row runs twice: first the report must appear on stderr, then, with a coverage file named, the
 * same report must be written to that file and stderr must stay empty. NumberRanges, which the
 * report uses to join dialog numbers, is checked on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/play/coverage.h"
#include "play/play_support.h"

namespace {

// Dialogs 0 to 3 are reachable; 3 is an ending. Dialog 4 and 5 are not
// reachable. The answers that count are 0.1, 0.2, 1.1, 2.1 and 2.2: answer 1.2
// leads nowhere and 1.3 outside the story.
constexpr const char* kStory =
    "[dialog0]\nfirstDirection = 1\nsecondDirection = 2\n"
    "[dialog1]\nfirstDirection = 3\nsecondDirection = 0\nthirdDirection = 99\n"
    "[dialog2]\nfirstDirection = 3\nsecondDirection = 1\n"
    "[dialog3]\nmessage = The end.\n"
    "[dialog4]\nfirstDirection = 3\n"
    "[dialog5]\nfirstDirection = 5\n";

// Every script gets its own file and they run in order; save, when present, is loaded by the
// scripts' "load" command.
struct CoverageCase {
    const char* name;
    std::vector<std::string> scripts;
    const char* save;  // the save file to start from, or null
    const char* report;
};

class PlaythroughCoverageTest : public testing::TestWithParam<CoverageCase> {};

TEST_P(PlaythroughCoverageTest, CountsWhatTheScriptsVisitedAndFollowed) {
    TempFolder story;
    story.Write("game.ini", kStory);
    PlaythroughOptions options;
    for (std::size_t k = 0; k < GetParam().scripts.size(); ++k) {
        const std::string name = "script" + std::to_string(k) + ".txt";
        // The files are named script0.txt, script1.txt and so on, in the order of the row.
        options.scripts.push_back(story.Write(name, GetParam().scripts[k]).string());
    }
    if (GetParam().save != nullptr) {
        options.saveFile = story.Write("start.ini", GetParam().save).string();
    }
    options.coverage = true;

    const PlayResult played = Play(story.Path(), options);
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err, GetParam().report);

    // The same options with a coverage file must move the report off stderr and into the file.
    options.coverageFile = (story.Path() / "coverage.txt").string();
    const PlayResult toFile = Play(story.Path(), options);
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(FileBytes(story.Path() / "coverage.txt"), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PlaythroughCoverageTest,
    testing::Values(
        CoverageCase{"NoCommands",
                     {""},
                     nullptr,
                     "coverage: 1 of 4 reachable dialogs visited, 0 of 5 answers followed\n"
                     "visited: 0\n"
                     "never visited: 1-3\n"
                     "never followed: 0.1, 0.2, 1.1, 2.1, 2.2\n"},
        CoverageCase{"OnePath",
                     {"1\n2\n3\n1\n"},
                     nullptr,
                     "coverage: 3 of 4 reachable dialogs visited, 2 of 5 answers followed\n"
                     "visited: 0-1, 3\n"
                     "never visited: 2\n"
                     "never followed: 0.2, 2.1, 2.2\n"},
        CoverageCase{"TwoScriptsAddUp",
                     {"1\n1\n", "2\n2\nrestart\n"},
                     nullptr,
                     "coverage: 4 of 4 reachable dialogs visited, 4 of 5 answers followed\n"
                     "visited: 0-3\n"
                     "never visited: none\n"
                     "never followed: 2.1\n"},
        CoverageCase{"LoadingAnUnreachableDialogIsNotCounted",
                     {"load\n1\n"},
                     "[save]\ncurrentDialog=4\n",
                     "coverage: 2 of 4 reachable dialogs visited, 0 of 5 answers followed\n"
                     "visited: 0, 3-4\n"
                     "never visited: 1-2\n"
                     "never followed: 0.1, 0.2, 1.1, 2.1, 2.2\n"}),
    [](const testing::TestParamInfo<CoverageCase>& info) { return info.param.name; });

// Consecutive numbers, even a run of two, join with a dash, so {0, 1} becomes "0-1"; an empty list
// gives "none".
TEST(NumberRangesTest, RunsOfNumbersBecomeRanges) {
    EXPECT_EQ(NumberRanges({}), "none");
    EXPECT_EQ(NumberRanges({7}), "7");
    EXPECT_EQ(NumberRanges({7, 9, 10, 11, 12, 13}), "7, 9-13");
    EXPECT_EQ(NumberRanges({0, 1, 3, 5, 6}), "0-1, 3, 5-6");
}

}  // namespace
