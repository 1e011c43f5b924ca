// Where the lines of a story file stand, as the editor's features find them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/lsp/story_outline.h"
#include "story/ini_document.h"

namespace {

TEST(StoryOutlineTest, FindsEachLineInAscendingOrderAsAtRandom) {
    // Empty lines in between, and a run of them longer than any step.
    std::string text = "; above\n\n[dialog0]\nmessage = a\n";
    for (int blank = 0; blank < 40; ++blank) {
        text += '\n';
    }
    text += "firstAnswer = b\n\n\nx\n[notes]\ny = 1\n";
    StoryOutline outline;
    IniDocument::FromBytes("game.ini", text, &outline);
    std::vector<std::size_t> asked;
    for (std::size_t number = 0; number < 60; ++number) {
        asked.push_back(number);
    }
    // Then back, and over every line more than once.
    for (const std::size_t number : {50, 3, 3, 4, 47, 0, 55, 1, 49}) {
        asked.push_back(number);
    }
    std::size_t from = 0;
    for (const std::size_t number : asked) {
        EXPECT_EQ(outline.LineAt(number, from), outline.LineAt(number)) << "line " << number;
    }
}

}  // namespace
