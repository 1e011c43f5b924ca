// Generated stories with their sections in shuffled order: numbering them in
// file order keeps the story and changes nothing but numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check/edit/file_order.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "support/table_rows.h"

namespace {

// The generated text and how many dialog sections it holds, dialog 0 included.
struct GeneratedStory {
    std::string text;
    std::size_t dialogs = 0;
};

// Spells a direction in one of three ways: for 26, "$1A" or 26 in double quotes one time in six
// each, otherwise plain 26.
std::string DirectionText(std::mt19937& random, std::int32_t target) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(target));
    switch (random() % 6) {
        case 0:
            return hex;
        case 1:
            return "\"" + std::to_string(target) + "\"";
        default:
            return std::to_string(target);
    }
}

// Dialog 0 first, the others in random order under random distinct numbers,
// with comments, blank lines, odd spacing, letter case and line ends.
GeneratedStory Generate(std::uint32_t seed) {
    std::mt19937 random(seed);
    // Between 2 and 31 dialogs; besides 0, each gets a distinct number from 1 to 2000.
    const std::size_t count = 2 + random() % 30;
    std::set<std::int32_t> used = {0};
    std::vector<std::int32_t> numbers = {0};
    while (numbers.size() < count) {
        const auto number = static_cast<std::int32_t>(1 + random() % 2000);
        if (used.insert(number).second) {
            numbers.push_back(number);
        }
    }
    // Dialog 0 stays the first section; the shuffle reorders only the others.
    std::shuffle(numbers.begin() + 1, numbers.end(), random);
    const char* ends[] = {"\r\n", "\n", "\r"};
    // The upper-case key makes the comparison below depend on direction keys being read regardless
    // of letter case.
    const char* directionKeys[] = {"firstDirection", "secondDirection", "thirdDirection",
                                   "FOURTHDIRECTION"};
    const char* answerKeys[] = {"firstAnswer", "secondAnswer", "thirdAnswer", "fourthAnswer"};
    const auto end = [&] { return std::string(ends[random() % 3]); };
    std::string text = random() % 2 ? "; generated story" + end() + end() : "";
    for (const std::int32_t number : numbers) {
        // One header in four is spelt with a capital D.
        text += (random() % 4 == 0 ? "[Dialog" : "[dialog") + std::to_string(number) + "]" + end();
        // The message carries the section's generated number and non-ASCII bytes, so each dialog
        // can be recognised after renumbering.
        text += "message = Dialog " + std::to_string(number) + " \xC3\xA9" + end();
        for (int k = 0; k < 4; ++k) {
            // Each of the four answers is left out one time in three.
            if (random() % 3 == 0) {
                continue;
            }
            text += std::string(answerKeys[k]) + "=Answer " + std::to_string(k) + end();
            // One time in eight a direction is 0, one in eight is not a number, and otherwise it
            // names any generated dialog, possibly its own section.
            const int kind = static_cast<int>(random() % 8);
            const std::string value =
                kind == 0   ? "0"
                : kind == 1 ? "not a number"
                            : DirectionText(random, numbers[random() % numbers.size()]);
            text += std::string(random() % 2 ? "  " : "") + directionKeys[k] +
                    (random() % 2 ? " = " : "=") + value + end();
        }
        if (random() % 3 == 0) {
            text += "image=p" + std::to_string(number) + ".png" + end();
        }
        if (random() % 4 == 0) {
            text += "; a note about " + std::to_string(number) + end();
        }
        if (random() % 2 == 0) {
            text += end();
        }
    }
    return {text, count};
}

// Returns the whole line holding offset without its leading spaces: for "x\n  firstDirection=5\n"
// and an offset on the 5, it gives firstDirection=5.
std::string LineAround(const std::string& text, std::size_t offset) {
    std::size_t begin = text.find_last_of("\r\n", offset);
    begin = begin == std::string::npos ? 0 : begin + 1;
    const std::size_t stop = text.find_first_of("\r\n", offset);
    std::string line =
        text.substr(begin, stop == std::string::npos ? std::string::npos : stop - begin);
    line.erase(0, line.find_first_not_of(' '));
    return line;
}

// True for a line that starts a dialog header or holds a direction key, in any letter case.
bool IsNumberPlace(const std::string& line) {
    std::string folded(line);
    std::transform(folded.begin(), folded.end(), folded.begin(), ::tolower);
    return folded.rfind("[dialog", 0) == 0 || folded.find("direction") != std::string::npos;
}

TEST(RenumberingPropertyTest, ShuffledStoriesKeepTheirGraphAndEveryOtherByte) {
    // Fixed seeds make every run generate the same stories, and SCOPED_TRACE names the seed of any
    // failure.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GeneratedStory story = Generate(seed);
        const DialogRenumbering result = RenumberInFileOrder(story.text);
        ASSERT_TRUE(result.bytes.has_value()) << Quoted(story.text);
        ASSERT_EQ(result.dialogs, story.dialogs);

        // Outside the edits the bytes are the old ones, and every edit stands on a
        // header or a direction line.
        std::string rebuilt;
        std::size_t at = 0;
        // Splices each replacement into the old text in turn; this rebuild holds only if the edits
        // come sorted by offset and do not overlap.
        for (const DialogNumberEdit& edit : result.edits) {
            ASSERT_TRUE(IsNumberPlace(LineAround(story.text, edit.offset)))
                << LineAround(story.text, edit.offset);
            rebuilt += story.text.substr(at, edit.offset - at) + edit.replacement;
            at = edit.offset + edit.length;
        }
        rebuilt += story.text.substr(at);
        // Equality with the result shows that the edits alone account for every changed byte.
        ASSERT_EQ(rebuilt, *result.bytes);

        // The player's table of the result is the whole story, renamed.
        const IniDocument before = IniDocument::FromBytes("before.ini", story.text);
        const IniDocument after = IniDocument::FromBytes("after.ini", *result.bytes);
        // Read as the player's table, the result must hold one dialog per generated section.
        const DialogTable table = ReadStory(after);
        ASSERT_EQ(table.size(), story.dialogs);
        // applied maps each old number to its new one; every old dialog must keep its message and
        // image under its new number.
        for (const auto& [from, to] : result.applied) {
            const TdialogClass a = ReadDialog(before, from);
            const TdialogClass& b = table.at(static_cast<std::size_t>(to));
            EXPECT_EQ(a.message, b.message);
            EXPECT_EQ(a.image, b.image);
            const std::int32_t was[] = {a.firstDirection, a.secondDirection, a.thirdDirection,
                                        a.fourthDirection};
            const std::int32_t now[] = {b.firstDirection, b.secondDirection, b.thirdDirection,
                                        b.fourthDirection};
            for (int k = 0; k < 4; ++k) {
                // A direction of 0 stays 0; any other must now name the new number of the dialog
                // it led to.
                EXPECT_EQ(now[k], was[k] == 0 ? 0 : result.applied.at(was[k]));
            }
        }
    }
}

}  // namespace
