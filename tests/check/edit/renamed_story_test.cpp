/*
 * Checks RenamingDifferenceOf. It compares an original story with a rewritten text, given the
 * renamed dialog pairs and a function that maps old direction values to new ones. It reports the
 * first difference that the renaming does not explain, or nothing. The parameterized test rewrites
 * kStory under a swap of dialogs 1 and 2, and each row names the original dialog and the key that
 * should differ. Whole-file differences carry no dialog and the key "sections". A second test
 * covers a section whose only entry is commented out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/edit/renamed_story.h"
#include "story/ini_document.h"
#include "support/table_rows.h"

namespace {

// The story below renamed 1 -> 2 and 2 -> 1, written as a faulty rewrite
// might write it.
const std::string kStory =
    "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=1\nsecondDirection=$2\n"
    "[dialog1]\nmessage=One\nfirstDirection=2\nfirstDirection=1\nprevMusicStop=1\n"
    "[dialog2]\nmessage=Two\nmusic=\"sea.ogg\"\nunread=1\n";
// Dialog 0 keeps its number while 1 and 2 trade places; the lambda in the test applies the same
// swap to direction values, so the two must agree.
const std::vector<RenamedDialog> kSwap = {{0, 0}, {1, 2}, {2, 1}};

struct RenamingCase {
    const char* name;
    std::string renamed;
    std::optional<std::size_t> dialog;  // the one that differs
    std::string what;                   // empty: no difference
};

// gtest calls this overload to print a parameter, so a failing row shows its name and its
// rewritten text.
void PrintTo(const RenamingCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.renamed);
}

class RenamingDifferenceTest : public testing::TestWithParam<RenamingCase> {};

TEST_P(RenamingDifferenceTest, FindsWhatTheRewriteChangedBesidesNumbers) {
    const RenamingCase& c = GetParam();
    const IniDocument story = IniDocument::FromBytes("game.ini", kStory);
    const std::optional<RenamingDifference> difference =
        RenamingDifferenceOf(story, c.renamed, kSwap, [](std::int32_t n) {
            // Direction values follow the swap: 1 becomes 2, 2 becomes 1, and any other value,
            // such as 0, stays as it is.
            return n == 1 ? 2 : n == 2 ? 1 : n;
        });
    if (c.what.empty()) {
        // gtest streams the message only when the expectation fails, that is only when a
        // difference exists, so the dereference shows what was found.
        EXPECT_FALSE(difference.has_value()) << difference->what;
        return;
    }
    // Stops the test before the dereferences below when nothing was found.
    ASSERT_TRUE(difference.has_value());
    // The dialog is numbered as in the original: in the prevMusicStop=01 row the difference sits
    // under the rewritten [dialog2] but is expected as dialog 1.
    EXPECT_EQ(difference->dialog, c.dialog);
    EXPECT_EQ(difference->what, c.what);
}

// The faithful row fixes what counts as the same: spaces around '=', a quoted value, header case,
// section order, unread=2 for unread=1, prevMusicStop=10 for 1, and a second firstDirection that
// does not follow the swap while the first does. In the direction row $2 means 2, which the swap
// turns into 1, so leaving it unchanged is a difference.
INSTANTIATE_TEST_SUITE_P(
    Rewrites, RenamingDifferenceTest,
    testing::Values(
        RenamingCase{"faithful, in other spelling and order",
                     "[dialog0]\nmessage = Start\nfirstAnswer=\"On\"\nfirstDirection=2\n"
                     "secondDirection=1\n"
                     "[DIALOG2]\nmessage=One\nfirstDirection=1\nfirstDirection=1\n"
                     "prevMusicStop=10\n"
                     "[dialog1]\nunread=2\nmessage=Two\nmusic=sea.ogg\n",
                     std::nullopt, ""},
        RenamingCase{"a text changed",
                     "[dialog0]\nmessage=Start!\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=1\n[dialog2]\nmessage=One\nfirstDirection=1\n"
                     "prevMusicStop=1\n[dialog1]\nmessage=Two\nmusic=sea.ogg\nunread=1\n",
                     0, "message"},
        RenamingCase{"a direction left as it was",
                     "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=$2\n[dialog2]\nmessage=One\nfirstDirection=1\n"
                     "prevMusicStop=1\n[dialog1]\nmessage=Two\nmusic=sea.ogg\nunread=1\n",
                     0, "secondDirection"},
        // The entry the player never reads rewritten, and the one it reads
        // left: that one now leads to the other dialog.
        RenamingCase{"the second of two directions rewritten",
                     "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=1\n[dialog2]\nmessage=One\nfirstDirection=2\n"
                     "firstDirection=2\nprevMusicStop=1\n"
                     "[dialog1]\nmessage=Two\nmusic=sea.ogg\nunread=1\n",
                     1, "firstDirection"},
        RenamingCase{"a flag that reads otherwise",
                     "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=1\n[dialog2]\nmessage=One\nfirstDirection=1\n"
                     "prevMusicStop=01\n[dialog1]\nmessage=Two\nmusic=sea.ogg\nunread=1\n",
                     1, "prevMusicStop"},
        RenamingCase{"a section left without entries",
                     "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=1\n[dialog2]\nmessage=One\nfirstDirection=1\n"
                     "prevMusicStop=1\n[dialog1]\n;message=Two\n;music=sea.ogg\n",
                     2, "message"},
        RenamingCase{"a dialog section more",
                     "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=1\n[dialog2]\nmessage=One\nfirstDirection=1\n"
                     "prevMusicStop=1\n[dialog1]\nmessage=Two\nmusic=sea.ogg\nunread=1\n"
                     "[dialog3]\n",
                     std::nullopt, "sections"},
        RenamingCase{"a header not renamed",
                     "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=2\n"
                     "secondDirection=1\n[dialog1]\nmessage=One\nfirstDirection=1\n"
                     "prevMusicStop=1\n[dialog1]\nmessage=Two\nmusic=sea.ogg\nunread=1\n",
                     std::nullopt, "sections"}),
    RowNamed());

// A section with no entry but keys no dialog reads is present all the same.
TEST(RenamingDifferenceTest, SeesASectionThatLostItsOnlyEntry) {
    const IniDocument story = IniDocument::FromBytes("game.ini", "[dialog0]\nnote=kept\n");
    const std::optional<RenamingDifference> difference =
        RenamingDifferenceOf(story, "[dialog0]\n;note=kept\n", std::vector<RenamedDialog>{{0, 0}},
                             [](std::int32_t n) { return n; });
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->dialog, std::optional<std::size_t>(0));
    // Since no dialog field reads note, the loss is reported as "presence", whereas the row whose
    // section lost its message reports "message".
    EXPECT_EQ(difference->what, "presence");
}

}  // namespace
