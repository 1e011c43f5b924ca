#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "check/check_options.h"

namespace {

TEST(CheckOptionsTest, ReadsEveryOption) {
    const CheckCommandLine line = ParseCheckCommandLine(
        {"--format=json", "--werror", "--decode", "--map", "story.svg", "tale"});
    EXPECT_EQ(line.format, ReportFormat::Json);
    EXPECT_TRUE(line.werror);
    EXPECT_TRUE(line.decode);
    EXPECT_EQ(line.mapFile, "story.svg");
    EXPECT_EQ(line.story, "tale");
    EXPECT_TRUE(line.play.scripts.empty());
}

TEST(CheckOptionsTest, FillsThePlaythroughOptions) {
    const CheckCommandLine line =
        ParseCheckCommandLine({"--play", "a.txt", "--play=-", "--expect", "a.golden",
                               "--save=old.ini", "--coverage=cover.txt", "game.ini"});
    EXPECT_EQ(line.play.scripts, (std::vector<std::string>{"a.txt", "-"}));
    EXPECT_EQ(line.play.expectFile, "a.golden");
    EXPECT_EQ(line.play.saveFile, "old.ini");
    EXPECT_TRUE(line.play.coverage);
    EXPECT_EQ(line.play.coverageFile, "cover.txt");
    EXPECT_EQ(line.story, "game.ini");
    EXPECT_EQ(line.play.startDialog, 0);
    EXPECT_EQ(ParseCheckCommandLine({"--play", "a", "--dialog", "7"}).play.startDialog, 7);
    EXPECT_EQ(ParseCheckCommandLine({"--dialog=3", "--play", "a"}).play.startDialog, 3);
    EXPECT_TRUE(ParseCheckCommandLine({"--play", "a", "--coverage"}).play.coverage);
    EXPECT_FALSE(ParseCheckCommandLine({"--play", "a", "--coverage"}).play.coverageFile);
}

TEST(CheckOptionsTest, RefusesWhatItCannotDo) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--frobnicate"},
                                               {"--format=xml"},
                                               {"--map", "story.png"},
                                               {"--map"},
                                               {"one", "two"},
                                               {"--expect", "a.golden"},
                                               {"--dialog", "2"},
                                               {"--play", "a", "--dialog", "-2"},
                                               {"--play", "a", "--dialog=x"},
                                               {"-style", "fusion"}}) {
        EXPECT_THROW(ParseCheckCommandLine(arguments), std::invalid_argument) << arguments[0];
    }
}

TEST(CheckOptionsTest, TwoDashesEndTheOptions) {
    EXPECT_EQ(ParseCheckCommandLine({"--", "--odd-name"}).story, "--odd-name");
}

}  // namespace
