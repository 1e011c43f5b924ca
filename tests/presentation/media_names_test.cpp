#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "presentation/media_names.h"
#include "support/table_rows.h"

namespace {

// A media name is opened by its text, so one that is not valid UTF-8 names
// no file, by the rule that shows such bytes as "?".
struct NameCase {
    const char* name;
    std::string mediaName;
    bool safe;
};

void PrintTo(const NameCase& row, std::ostream* out) {
    *out << row.name << ": " << Quoted(row.mediaName);
}

class MediaNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(MediaNameTest, IsSafeOnlyInsideItsFolderAndAsText) {
    EXPECT_EQ(IsSafeMediaName(GetParam().mediaName), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MediaNameTest,
    testing::Values(NameCase{"plain", "room.png", true},
                    NameCase{"in a folder below", "night/room.png", true},
                    NameCase{"in any language", "\xD0\xBA\xD0\xBE\xD0\xBC.png", true},
                    NameCase{"last code point U+10FFFF", "\xF4\x8F\xBF\xBF.png", true},
                    NameCase{"above U+10FFFF", "\xF4\x90\x80\x80.png", false},
                    NameCase{"encoded surrogate", "\xED\xA0\x80.png", false},
                    NameCase{"invalid byte", "\xFF.png", false},
                    NameCase{"parent folder", "../room.png", false},
                    NameCase{"absolute", "/etc/room.png", false},
                    NameCase{"NUL byte", std::string("a\0b.png", 7), false}),
    RowNamed());

}  // namespace
