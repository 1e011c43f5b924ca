/*
 * Checks UnifiedDiff against a table of texts, and that expect mode prints such a diff with status
 * 1 when the transcript differs from the expected file.
 */
#include <gtest/gtest.h>

#include "check/play/unified_diff.h"
#include "play/play_support.h"

namespace {

struct DiffCase {
    const char* name;
    const char* expected;
    const char* actual;
    const char* diff;
};

class UnifiedDiffTest : public testing::TestWithParam<DiffCase> {};

TEST_P(UnifiedDiffTest, ShowsTheShortestEditWithThreeLinesOfContext) {
    EXPECT_EQ(UnifiedDiff(GetParam().expected, GetParam().actual, "want", "got"), GetParam().diff);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnifiedDiffTest,
    testing::Values(
        DiffCase{"Same", "a\nb\n", "a\nb\n", ""},
        DiffCase{"OneLineChanged", "1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nfive\n6\n7\n8\n",
                 "--- want\n+++ got\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        DiffCase{"AddedAtTheEnd", "a\n", "a\nb\n", "--- want\n+++ got\n@@ -1,1 +1,2 @@\n a\n+b\n"},
        DiffCase{"RemovedAtTheStart", "x\na\n", "a\n",
                 "--- want\n+++ got\n@@ -1,2 +1,1 @@\n-x\n a\n"},
        DiffCase{"FromNothing", "", "a\n", "--- want\n+++ got\n@@ -0,0 +1,1 @@\n+a\n"},
        DiffCase{"MissingLastLineBreak", "a\nb", "a\nb\n",
                 "--- want\n+++ got\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        DiffCase{"FarApartChangesMakeTwoHunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
                 "one\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ntwelve\n",
                 "--- want\n+++ got\n@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"
                 "@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n+twelve\n"},
        DiffCase{"NearChangesShareAHunk", "1\n2\n3\n4\n5\n6\n7\n8\n",
                 "one\n2\n3\n4\n5\n6\n7\neight\n",
                 "--- want\n+++ got\n@@ -1,8 +1,8 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n"
                 "+eight\n"},
        DiffCase{"InterleavedEdits", "a\nb\nc\na\nb\nb\na\n", "c\nb\na\nb\na\nc\n",
                 "--- want\n+++ got\n@@ -1,7 +1,6 @@\n-a\n-b\n c\n+b\n a\n b\n-b\n a\n+c\n"}),
    [](const testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

// The expected file holds 7 lines while the real transcript of "help" has 23, hence "-1,7 +1,23".
TEST(PlaythroughExpectTest, ADifferentTranscriptIsShownAsADiffAndStatusOne) {
    TempFolder story;
    story.Write("game.ini", "[dialog0]\nmessage = Now.\n");
    PlaythroughOptions options = ScriptOptions(story.Write("s.txt", "help\n"));
    options.expectFile = story.Write("s.transcript", "> (start)\nThen.\n\n\n\n\n\n").string();
    const PlayResult played = Play(story.Path(), options);
    EXPECT_EQ(played.status, 1);
    // Only the text before the first '@' is compared, that is, the two header lines naming the
    // expected file and the transcript.
    EXPECT_EQ(played.out.substr(0, played.out.find('@')),
              "--- " + *options.expectFile + "\n+++ transcript\n");
    EXPECT_NE(played.out.find("@@ -1,7 +1,23 @@\n > (start)\n-Then.\n+Now.\n"), std::string::npos)
        << played.out;
}

}  // namespace
