#include <gtest/gtest.h>

#include <string>

#include "check/story_check.h"
#include "check/story_map.h"
#include "support/temp_folder.h"

namespace {

const char kStory[] =
    "[dialog0]\nmessage=Start here\nfirstAnswer=go on\nfirstDirection=1\n"
    "secondAnswer=lost\nsecondDirection=23\n"
    "[dialog1]\nmessage=Next\nfirstAnswer=more\nfirstDirection=2\n"
    "thirdAnswer=bad\nthirdDirection=x\n"
    "[dialog2]\nmessage=Further\nfirstDirection=3\n"
    "[dialog3]\nmessage=End\n";

std::string DotOf(const char* story, const std::optional<MapFocus>& around = std::nullopt) {
    TempFolder folder;
    folder.Write("game.ini", story);
    const StoryCheck check = CheckStory(folder.Path().string(), {});
    WriteStoryMap(check, (folder.Path() / "map.dot").string(), around);
    return folder.Read("map.dot");
}

TEST(StoryMapTest, AnAnswerOutsideTheStoryLeadsToARedMissingNode) {
    const std::string dot = DotOf(kStory);
    EXPECT_NE(dot.find("\"missing 23\"\t[color=\"#cb181d\",\n\t\tfillcolor=\"#fcbba1\",\n\t\t"
                       "label=\"missing 23\""),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find("0 -> \"missing 23\"\t[key=0.2,\n\t\tcolor=\"#cb181d\",\n\t\tlabel=2,\n\t\t"
                       "tooltip=lost]"),
              std::string::npos)
        << dot;
}

TEST(StoryMapTest, TooltipsCarryTheAnswersAndTheFindings) {
    const std::string dot = DotOf(kStory);
    EXPECT_NE(dot.find("0 -> 1\t[key=0.1,\n\t\tlabel=1,\n\t\ttooltip=\"go on\"]"),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find("2 -> 3\t[key=2.1,\n\t\tlabel=1,\n\t\ttooltip=\"answer 1 (no text)\"]"),
              std::string::npos)
        << dot;
    EXPECT_NE(
        dot.find("tooltip=\"Next\nmore\nbad\n\nline 12: error: thirdDirection \\\"x\\\" is not "
                 "a number, so it reads as 0 and the answer leads nowhere "
                 "[direction-not-number]\"]"),
        std::string::npos)
        << dot;
}

TEST(StoryMapTest, AroundADialogOnlyItsNeighboursAreDrawn) {
    const std::string near = DotOf(kStory, MapFocus{2, 1});
    for (const char* drawn : {"\t1\t[", "\t2\t[", "\t3\t["}) {
        EXPECT_NE(near.find(drawn), std::string::npos) << drawn << near;
    }
    EXPECT_EQ(near.find("\t0\t["), std::string::npos) << near;
    EXPECT_NE(DotOf(kStory, MapFocus{2, 2}).find("\t0\t["), std::string::npos);
    EXPECT_THROW(DotOf(kStory, MapFocus{4, 1}), std::runtime_error);
}

}  // namespace
