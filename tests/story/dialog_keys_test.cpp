/*
 * Checks FindDialogKey against a table of written names: each row gives the text searched and the
 * index expected, taken from DialogKeyIndex on the proper name, or no index for a near miss. A
 * second test looks up every entry of kDialogKeys by its own name and expects its own position
 * back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "story/dialog_keys.h"

namespace {

// One row of the table: name labels the generated test, written is the text handed to the lookup,
// and key is the index it must return, left empty when no key may match.
struct KeyName {
    const char* name;
    const char* written;
    std::optional<std::size_t> key;
};

class FindDialogKeyTest : public testing::TestWithParam<KeyName> {};

// The Upper and Lower rows expect the same index as the mixed-case name, so the lookup folds ASCII
// case, while the NotAsciiFolded row expects no match.
TEST_P(FindDialogKeyTest, FindsTheKeyOnlyByItsFoldedName) {
    EXPECT_EQ(FindDialogKey(GetParam().written), GetParam().key);
}

// Names of one length and first letter share a place in the lookup: each must
// still be told from the others and from near misses.
INSTANTIATE_TEST_SUITE_P(
    Names, FindDialogKeyTest,
    testing::Values(KeyName{"Exact", "firstAnswer", DialogKeyIndex("firstAnswer")},
                    KeyName{"SameLengthAndLetter", "fourthAnswer", DialogKeyIndex("fourthAnswer")},
                    KeyName{"Upper", "THIRDDIRECTION", DialogKeyIndex("thirdDirection")},
                    KeyName{"Lower", "prevmusicstop", DialogKeyIndex("prevMusicStop")},
                    KeyName{"ShortKeys", "VIDEO", DialogKeyIndex("video")},
                    KeyName{"OneLetterOff", "firstAnswes", std::nullopt},
                    KeyName{"SlotOfAnotherKey", "fifthAnswer", std::nullopt},
                    KeyName{"Longer", "messages", std::nullopt},
                    KeyName{"Blank", "message ", std::nullopt},
                    KeyName{"NotAsciiFolded", "m\xC3\x89ssage", std::nullopt},
                    KeyName{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<KeyName>& info) { return std::string(info.param.name); });

// Runs over the whole table, so a key added to kDialogKeys is checked without a new row; streaming
// the name labels a failure with the key that missed.
TEST(FindDialogKeyTest, FindsEveryKeyUnderItsOwnName) {
    for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
        EXPECT_EQ(FindDialogKey(kDialogKeys[k].name), k) << kDialogKeys[k].name;
    }
}

}  // namespace
