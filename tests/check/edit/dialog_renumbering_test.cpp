/*
 * Tests RenumberInFileOrder, which numbers a story's dialogs 0, 1, 2 and on in the order their
 * sections stand, and RenumberDialogs, which applies a given DialogMapping. Both return a
 * DialogRenumbering that holds findings, the new bytes unless refused, the mapping applied and the
 * edits made. The table gives each story's exact output, or findings with an empty output for a
 * refusal. ExpectRenamedStory rereads the old and new text with the player's reader to show that
 * each dialog kept its content and each direction followed its target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/edit/dialog_renumbering.h"
#include "check/edit/file_order.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"
#include "support/table_rows.h"

namespace {

// Turns the findings of one severity into "id@line" strings in findings order, so they compare
// directly with the table's lists.
std::vector<std::string> Ids(const Findings& findings, Severity severity) {
    std::vector<std::string> ids;
    for (const Finding& finding : findings) {
        if (finding.severity == severity) {
            ids.push_back(std::string(finding.id) + "@" + std::to_string(finding.line));
        }
    }
    return ids;
}

// k must be 0 to 3, for the first to the fourth direction.
std::int32_t Direction(const TdialogClass& dialog, int k) {
    const std::int32_t directions[] = {dialog.firstDirection, dialog.secondDirection,
                                       dialog.thirdDirection, dialog.fourthDirection};
    return directions[k];
}

// The graph property, read with the player's reader: each dialog of the old
// text reads, under its new number, exactly as before, and each answer that
// led to a dialog leads to that dialog's new number.
void ExpectRenamedStory(const std::string& before, const std::string& after,
                        const DialogMapping& applied) {
    const IniDocument old = IniDocument::FromBytes("old.ini", before);
    const IniDocument renamed = IniDocument::FromBytes("new.ini", after);
    // applied maps each old number to its new one, so each pair compares the old dialog with the
    // dialog now holding its number.
    for (const auto& [from, to] : applied) {
        const TdialogClass a = ReadDialog(old, from);
        const TdialogClass b = ReadDialog(renamed, to);
        EXPECT_EQ(a.message, b.message) << from << " -> " << to;
        // The answers and media are compared as joined strings, so the text must match and stay in
        // the same order.
        EXPECT_EQ(a.firstAnswer + a.secondAnswer + a.thirdAnswer + a.fourthAnswer,
                  b.firstAnswer + b.secondAnswer + b.thirdAnswer + b.fourthAnswer);
        EXPECT_EQ(a.image + a.music + a.video, b.image + b.music + b.video);
        EXPECT_EQ(a.prevMusicStop, b.prevMusicStop);
        for (int k = 0; k < 4; ++k) {
            // A direction of 0, or one to a number the mapping does not move, must stay as it was;
            // any other must follow its target. In the insert case, dialog 1's firstDirection of
            // 900 must become 2.
            const auto target = applied.find(Direction(a, k));
            const std::int32_t expected =
                Direction(a, k) == 0 || target == applied.end() ? Direction(a, k) : target->second;
            EXPECT_EQ(Direction(b, k), expected) << "answer " << k + 1 << " of dialog " << from;
        }
    }
}

// One row of the table. after is empty when the story must be refused. notes lists warnings first
// and then notes, the order in which the test joins them.
struct RenumberCase {
    const char* name;
    std::string before;
    std::string after;  // empty: refused
    std::vector<std::string> errors = {};
    std::vector<std::string> notes = {};  // warnings and notes
};

// Lets gtest print a failing row as its name and the quoted story, without raw control bytes.
void PrintTo(const RenumberCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.before);
}

std::string Utf16(const std::string& text, TextEncoding encoding) {
    return EncodeText(text, encoding);
}

// Dialog 900 stands between 1 and 2, so file order 0, 1, 900, 2 becomes 0 to 3. Three directions
// change: 900 becomes 2 in dialog 1, and both 2s become 3.
const std::string kInserted =
    "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=1\n"
    "[dialog1]\nmessage=One\nfirstAnswer=New\nfirstDirection=900\n"
    "secondAnswer=Skip\nsecondDirection=2\n"
    "[dialog900]\nmessage=Inserted\nfirstAnswer=On\nfirstDirection=2\n"
    "[dialog2]\nmessage=Two\n";
const std::string kInsertedRenumbered =
    "[dialog0]\nmessage=Start\nfirstAnswer=On\nfirstDirection=1\n"
    "[dialog1]\nmessage=One\nfirstAnswer=New\nfirstDirection=2\n"
    "secondAnswer=Skip\nsecondDirection=3\n"
    "[dialog2]\nmessage=Inserted\nfirstAnswer=On\nfirstDirection=3\n"
    "[dialog3]\nmessage=Two\n";

// Replaces each '\n' in turn with the next end from the list, going round. With {"\r\n", "\r",
// "\n"}, the first line ends in \r\n, the second in \r, the third in \n and the fourth in \r\n
// again.
std::string WithLineEnds(std::string text, const std::vector<const char*>& ends) {
    std::string out;
    std::size_t line = 0;
    for (const char c : text) {
        if (c == '\n') {
            out += ends[line++ % ends.size()];
        } else {
            out += c;
        }
    }
    return out;
}

class RenumberInFileOrderTest : public testing::TestWithParam<RenumberCase> {};

TEST_P(RenumberInFileOrderTest, RewritesOnlyNumbersAndKeepsTheGraph) {
    const RenumberCase& c = GetParam();
    // Errors are checked alone. Warnings are then followed by notes in one list, matching the
    // order the table writes them in.
    const DialogRenumbering result = RenumberInFileOrder(c.before);
    EXPECT_EQ(Ids(result.findings, Severity::Error), c.errors);
    std::vector<std::string> notes = Ids(result.findings, Severity::Warning);
    const std::vector<std::string> plain = Ids(result.findings, Severity::Note);
    notes.insert(notes.end(), plain.begin(), plain.end());
    EXPECT_EQ(notes, c.notes);
    if (c.after.empty()) {
        EXPECT_TRUE(result.Refused());
        return;
    }
    ASSERT_TRUE(result.bytes.has_value());
    EXPECT_EQ(Quoted(*result.bytes), Quoted(c.after));
    ExpectRenamedStory(c.before, *result.bytes, result.applied);
}

// For the swap of two chapters, file order 0, 3, 4, 1, 2 maps 3 to 1, 4 to 2, 1 to 3 and 2 to 4. A
// header with trailing text starts no section, so the secondDirection below it stays in dialog 0
// and is rewritten. For hex directions, $5, 0x1, x1 and +005 are read as numbers and written back
// in decimal with a warning each. "Nothing to change" keeps $1 as written, since no dialog moves.
INSTANTIATE_TEST_SUITE_P(
    Stories, RenumberInFileOrderTest,
    testing::Values(
        RenumberCase{"insert", kInserted, kInsertedRenumbered},
        RenumberCase{"delete closes the gap",
                     "[dialog0]\nfirstDirection=1\n[dialog1]\nfirstDirection=3\n"
                     "[dialog3]\nmessage=end\n",
                     "[dialog0]\nfirstDirection=1\n[dialog1]\nfirstDirection=2\n"
                     "[dialog2]\nmessage=end\n"},
        RenumberCase{"delete leaving a dangling direction",
                     "[dialog0]\nfirstDirection=1\n[dialog1]\nfirstAnswer=Ask the waiter\n"
                     "firstDirection=2\n[dialog3]\nmessage=end\n",
                     "",
                     {"dangling-direction@5"}},
        RenumberCase{"swap of two chapters",
                     "[dialog0]\nfirstDirection=1\nsecondDirection=3\n"
                     "[dialog3]\nfirstDirection=4\n[dialog4]\nfirstDirection=1\n"
                     "[dialog1]\nfirstDirection=2\n[dialog2]\nfirstDirection=3\n",
                     "[dialog0]\nfirstDirection=3\nsecondDirection=1\n"
                     "[dialog1]\nfirstDirection=2\n[dialog2]\nfirstDirection=3\n"
                     "[dialog3]\nfirstDirection=4\n[dialog4]\nfirstDirection=1\n"},
        RenumberCase{"CR only line ends", WithLineEnds(kInserted, {"\r"}),
                     WithLineEnds(kInsertedRenumbered, {"\r"})},
        RenumberCase{"mixed line ends", WithLineEnds(kInserted, {"\r\n", "\r", "\n"}),
                     WithLineEnds(kInsertedRenumbered, {"\r\n", "\r", "\n"})},
        RenumberCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF" + kInserted,
                     "\xEF\xBB\xBF" + kInsertedRenumbered},
        RenumberCase{
            "UTF-16 little-endian",
            Utf16(WithLineEnds(kInserted, {"\r\n"}), TextEncoding::Utf16LittleEndian),
            Utf16(WithLineEnds(kInsertedRenumbered, {"\r\n"}), TextEncoding::Utf16LittleEndian)},
        RenumberCase{
            "UTF-16 big-endian",
            Utf16("; \xC3\xA9t\xC3\xA9\n" + kInserted, TextEncoding::Utf16BigEndian),
            Utf16("; \xC3\xA9t\xC3\xA9\n" + kInsertedRenumbered, TextEncoding::Utf16BigEndian)},
        RenumberCase{"UTF-16 with a lone surrogate refused",
                     Utf16(kInserted, TextEncoding::Utf16LittleEndian) + std::string("\x00\xD8", 2),
                     "",
                     {"not-well-formed@17"}},
        RenumberCase{"hex directions in decimal",
                     "[dialog0]\nfirstDirection=$5\nsecondDirection=0x1\nthirdDirection=x1\n"
                     "[dialog5]\nmessage=five\n[dialog1]\nfirstDirection=+005\n",
                     "[dialog0]\nfirstDirection=1\nsecondDirection=2\nthirdDirection=2\n"
                     "[dialog1]\nmessage=five\n[dialog2]\nfirstDirection=1\n",
                     {},
                     {"direction-in-decimal@2", "direction-in-decimal@3", "direction-in-decimal@4",
                      "direction-in-decimal@8"}},
        RenumberCase{"quoted values keep their quotes",
                     "[dialog0]\nfirstDirection = \"7\"\nsecondDirection='7'\n"
                     "thirdDirection=\" 7\"\n[dialog7]\nmessage=\"seven\"\n",
                     "[dialog0]\nfirstDirection = \"1\"\nsecondDirection='1'\n"
                     "thirdDirection=\"1\"\n[dialog1]\nmessage=\"seven\"\n",
                     {},
                     {"direction-in-decimal@4"}},
        RenumberCase{"comments, blank lines and spacing stay",
                     "; My story\n; by me\n\n[dialog0]  \n  FirstDirection  =  4 ; no comment\n"
                     "firstDirection=4\n\n; the end\n\t[dialog4]\nmessage = The end\n",
                     "; My story\n; by me\n\n[dialog0]  \n  FirstDirection  =  4 ; no comment\n"
                     "firstDirection=4\n\n; the end\n\t[dialog1]\nmessage = The end\n",
                     {},
                     {"direction-not-a-number@5"}},
        RenumberCase{"letter case of headers and keys",
                     "[DIALOG0]\nFIRSTDIRECTION=3\n[Dialog3]\nmessage=three\n",
                     "[DIALOG0]\nFIRSTDIRECTION=1\n[Dialog1]\nmessage=three\n"},
        RenumberCase{"header with trailing text is no header",
                     "[dialog0]\nfirstDirection=2\n[dialog1] ; note\nsecondDirection=2\n"
                     "[dialog2]\nmessage=two\n",
                     "[dialog0]\nfirstDirection=1\n[dialog1] ; note\nsecondDirection=1\n"
                     "[dialog1]\nmessage=two\n"},
        RenumberCase{"directions outside dialogs and repeated keys stay",
                     "[dialog0]\nfirstDirection=2\nfirstDirection=2\n[notes]\nfirstDirection=2\n"
                     "[dialog2]\nmessage=two\n",
                     "[dialog0]\nfirstDirection=1\nfirstDirection=2\n[notes]\nfirstDirection=2\n"
                     "[dialog1]\nmessage=two\n"},
        RenumberCase{"far apart numbers",
                     "[dialog0]\nfirstDirection=2000000000\n[dialog2000000000]\nmessage=far\n",
                     "[dialog0]\nfirstDirection=1\n[dialog1]\nmessage=far\n"},
        RenumberCase{"far apart number written twice",
                     "[dialog0]\n[dialog2000000000]\nmessage=a\n[dialog2000000000]\nmessage=b\n",
                     "",
                     {"duplicate-dialog@4"}},
        RenumberCase{"nothing to change", "[dialog0]\nfirstDirection=$1\n[dialog1]\nmessage=one\n",
                     "[dialog0]\nfirstDirection=$1\n[dialog1]\nmessage=one\n"},
        RenumberCase{"duplicate dialog refused",
                     "[dialog0]\nfirstDirection=1\n[dialog1]\nmessage=a\n[Dialog1]\nmessage=b\n",
                     "",
                     {"duplicate-dialog@5"}},
        RenumberCase{"dialog above dialog 0 refused",
                     "[dialog1]\nmessage=one\n[dialog0]\nfirstDirection=1\n",
                     "",
                     {"start-moved@1"}},
        RenumberCase{"no dialog 0 refused", "[dialog1]\nmessage=one\n", "", {"start-moved@1"}}),
    RowNamed());

// Each refusal gives exactly one finding. Its message quotes the answer or header, names the line
// it conflicts with, and ends with what to change.
TEST(RenumberDialogsTest, RefusalsNameTheLinesAndWhatToDo) {
    const DialogRenumbering dangling = RenumberInFileOrder(
        "[dialog0]\nfirstDirection=1\n[dialog1]\nthirdAnswer=Ask the waiter\n"
        "thirdDirection=2\n[dialog3]\nmessage=end\n");
    ASSERT_EQ(dangling.findings.size(), 1U);
    EXPECT_EQ(dangling.findings[0].message,
              "thirdAnswer \"Ask the waiter\" of [dialog1] leads to dialog 2, which no section "
              "has (was it deleted?): point thirdDirection at another dialog, or at 0 so that "
              "the answer leads nowhere");
    const DialogRenumbering above =
        RenumberInFileOrder("; story\n[dialog5]\nmessage=x\n\n[dialog0]\nmessage=y\n");
    ASSERT_EQ(above.findings.size(), 1U);
    EXPECT_EQ(above.findings[0].message,
              "[dialog5] stands above [dialog0] at line 5, so numbering in file order would make "
              "it the start of the story: move [dialog0] above it");
    const DialogRenumbering twice =
        RenumberInFileOrder("[dialog0]\nmessage=a\n[DIALOG0]\nmessage=b\n");
    ASSERT_EQ(twice.findings.size(), 1U);
    EXPECT_EQ(twice.findings[0].message,
              "[DIALOG0] is dialog 0 a second time; the player reads only the one at line 1, "
              "and which one is meant is unclear: merge the two sections or give this one an "
              "unused number");
}

// The rename a language server asks for: one dialog to a free number, or two
// dialogs swapped.
TEST(RenumberDialogsTest, AppliesAGivenMapping) {
    const std::string story =
        "[dialog0]\nfirstDirection=1\nsecondDirection=2\n[dialog1]\nfirstDirection=2\n"
        "[dialog2]\nmessage=two\n";
    const DialogRenumbering renamed = RenumberDialogs(story, DialogMapping{{2, 7}});
    ASSERT_TRUE(renamed.bytes.has_value());
    EXPECT_EQ(*renamed.bytes,
              "[dialog0]\nfirstDirection=1\nsecondDirection=7\n[dialog1]\nfirstDirection=7\n"
              "[dialog7]\nmessage=two\n");
    ASSERT_EQ(renamed.edits.size(), 3U);
    EXPECT_EQ(renamed.edits[0].line, 3);
    EXPECT_EQ(story.substr(renamed.edits[0].offset, renamed.edits[0].length), "2");
    EXPECT_EQ(renamed.edits[2].replacement, "7");

    // The two moves are applied together, so swapping 1 and 2 raises no number-taken finding.
    const DialogRenumbering swapped = RenumberDialogs(story, DialogMapping{{1, 2}, {2, 1}});
    ASSERT_TRUE(swapped.bytes.has_value());
    EXPECT_EQ(*swapped.bytes,
              "[dialog0]\nfirstDirection=2\nsecondDirection=1\n[dialog2]\nfirstDirection=1\n"
              "[dialog1]\nmessage=two\n");
    ExpectRenamedStory(story, *swapped.bytes, swapped.applied);
}

TEST(RenumberDialogsTest, RefusesAMappingThatMovesTheStartOrCollides) {
    const std::string story = "[dialog0]\nfirstDirection=1\n[dialog1]\n[dialog2]\nmessage=b\n";
    EXPECT_EQ(Ids(RenumberDialogs(story, DialogMapping{{0, 3}}).findings, Severity::Error),
              (std::vector<std::string>{"start-moved@1"}));
    EXPECT_EQ(Ids(RenumberDialogs(story, DialogMapping{{2, 0}}).findings, Severity::Error),
              (std::vector<std::string>{"start-moved@4"}));
    EXPECT_EQ(Ids(RenumberDialogs(story, DialogMapping{{1, 2}}).findings, Severity::Error),
              (std::vector<std::string>{"number-taken@4"}));
    EXPECT_THROW(RenumberDialogs(story, DialogMapping{{5, 6}}), std::invalid_argument);
    EXPECT_THROW(RenumberDialogs(story, DialogMapping{{1, -1}}), std::invalid_argument);
    EXPECT_THROW(RenumberDialogs(story, DialogMapping{{1, 2147483647}}), std::invalid_argument);
}

// For kInserted, all 4 dialogs are counted; 900 and 2 moved, and three directions were rewritten.
TEST(RenumberDialogsTest, SummarySaysWhatMoved) {
    EXPECT_EQ(RenumberingSummary(RenumberInFileOrder(kInserted)),
              "renumbered 4 dialogs: 2 moved, 3 directions rewritten");
}

}  // namespace
