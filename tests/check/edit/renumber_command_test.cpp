// quillmere-check --renumber and --against as an author runs them: the files
// they leave, what they say and their exit statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStringList>

#include <sstream>
#include <string>

#include "check/edit/reading_order.h"
#include "check/edit/renumber_command.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

// Dialog 0 leads to 7; numbered in file order, 7 becomes 1 and the direction is rewritten to
// match, giving kRenumbered.
const std::string kStory =
    "[dialog0]\nfirstAnswer=On\nfirstDirection=7\n[dialog7]\nmessage=seven\n";
const std::string kRenumbered =
    "[dialog0]\nfirstAnswer=On\nfirstDirection=1\n[dialog1]\nmessage=seven\n";

struct RenumberRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the renumbering on game.ini in the folder with captured streams; as the first test shows,
// the default request prints the result and writes nothing.
RenumberRun Renumber(const TempFolder& folder, RenumberRequest request = {}) {
    std::ostringstream out, err;
    RenumberRun run;
    run.status = RunRenumber(folder.Path().string(), "game.ini", request, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Keeps only the owner, group and other bits of the mode, so the result compares directly with
// 0640.
mode_t Permissions(const std::filesystem::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(RenumberCommandTest, PrintsTheStoryAndLeavesTheFileAlone) {
    TempFolder folder;
    folder.Write("game.ini", kStory);
    // The save points at dialog 7, so the report names the number it would get, 1, and the file is
    // left unchanged.
    folder.Write("save.ini", "[save]\ncurrentDialog=7\n");
    const RenumberRun run = Renumber(folder);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRenumbered);
    EXPECT_EQ(run.err,
              "renumbered 2 dialogs: 1 moved, 1 direction rewritten\n"
              "save.ini: its currentDialog 7 would become 1; --in-place rewrites it with the "
              "story\n");
    EXPECT_EQ(folder.Read("game.ini"), kStory);
    EXPECT_EQ(folder.Read("save.ini"), "[save]\ncurrentDialog=7\n");
}

TEST(RenumberCommandTest, InPlaceReplacesTheStoryAndItsSaveKeepingPermissions) {
    TempFolder folder;
    const auto story = folder.Write("game.ini", kStory);
    // A non-default mode, so the check after the rewrite shows that the replaced file kept it.
    chmod(story.c_str(), 0640);
    folder.Write("save.ini", "[save]\ncurrentDialog=7\nlastImage=a.png\n");
    // File order with the in-place flag set: the story goes back into game.ini and stdout stays
    // empty.
    const RenumberRun run = Renumber(folder, {RenumberOrder::File, true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.Read("game.ini"), kRenumbered);
    EXPECT_EQ(Permissions(story), 0640U);
    // The save comes back with \r\n line ends although it was written with \n; only currentDialog
    // changes and lastImage stays.
    EXPECT_EQ(folder.Read("save.ini"), "[save]\r\ncurrentDialog=1\r\nlastImage=a.png\r\n");
    EXPECT_NE(run.err.find("save.ini: currentDialog 7 is now 1"), std::string::npos) << run.err;

    // A second run finds the dialogs already in file order, says so, and still exits with 0.
    const RenumberRun again = Renumber(folder, {RenumberOrder::File, true});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err,
              "nothing to renumber: the 2 dialogs are already numbered in file order; game.ini "
              "is left untouched\n");
}

TEST(RenumberCommandTest, ARefusalWritesNothing) {
    TempFolder folder;
    const std::string dangling = "[dialog0]\nfirstAnswer=Ask\nfirstDirection=3\n[dialog5]\n";
    folder.Write("game.ini", dangling);
    folder.Write("save.ini", "[save]\ncurrentDialog=5\n");
    const RenumberRun run = Renumber(folder, {RenumberOrder::File, true});
    // Status 1 with the error and a summary on stderr, and neither the story nor its save is
    // written.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "game.ini:3: error: firstAnswer \"Ask\" of [dialog0] leads to dialog 3, which no "
              "section has (was it deleted?): point firstDirection at another dialog, or at 0 so "
              "that the answer leads nowhere [dangling-direction]\n"
              "nothing was renumbered and nothing written: 1 error, 0 warnings\n");
    EXPECT_EQ(folder.Read("game.ini"), dangling);
    EXPECT_EQ(folder.Read("save.ini"), "[save]\ncurrentDialog=5\n");
}

struct ReadingCase {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.before);
}

class ReadingOrderTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingOrderTest, NumbersByAnswersAndMovesTheSections) {
    const DialogRenumbering result = RenumberInReadingOrder(GetParam().before);
    ASSERT_TRUE(result.bytes.has_value());
    EXPECT_EQ(Quoted(*result.bytes), Quoted(GetParam().after));
}

// First row: answers from 0 reach 2 and 3, and from 2 reach 4, so 2, 3 and 4 become 1, 2 and 3 in
// that breadth-first order; dialog 1 is reached by no answer and takes the next number, 4. Second
// row: 0 leads to 2 and 2 to 1, so they trade numbers; a comment above a header moves with it, and
// [notes] moves with the dialog section above it. Third row: the unterminated last line gains the
// file's \r\n when its section moves up.
INSTANTIATE_TEST_SUITE_P(
    Stories, ReadingOrderTest,
    testing::Values(
        ReadingCase{"breadth first then unreachable in file order",
                    "; story\n[dialog0]\nfirstDirection=2\nsecondDirection=3\n"
                    "[dialog1]\nmessage=unreached\n[dialog2]\nfirstDirection=4\n"
                    "[dialog3]\nmessage=three\n[dialog4]\nmessage=four\n",
                    "; story\n[dialog0]\nfirstDirection=1\nsecondDirection=2\n"
                    "[dialog1]\nfirstDirection=3\n[dialog2]\nmessage=three\n"
                    "[dialog3]\nmessage=four\n[dialog4]\nmessage=unreached\n"},
        ReadingCase{"comments go with the header below, other sections with the dialog above",
                    "[dialog0]\nfirstDirection=2\n\n; the end\n[dialog1]\nmessage=end\n"
                    "[notes]\nx=1\n; the middle\n[dialog2]\nfirstDirection=1\n",
                    "[dialog0]\nfirstDirection=1\n\n; the middle\n[dialog1]\nfirstDirection=2\n"
                    "; the end\n[dialog2]\nmessage=end\n[notes]\nx=1\n"},
        ReadingCase{"a last section without a line end",
                    "[dialog0]\r\nfirstDirection=2\r\n[dialog1]\r\n[dialog2]\r\nmessage=b",
                    "[dialog0]\r\nfirstDirection=1\r\n[dialog1]\r\nmessage=b\r\n[dialog2]\r\n"}),
    RowNamed());

// The real program: the options, the statuses and the JSON form.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program in the folder and waits up to a minute; an abnormal exit such as a crash
// yields -1, which matches none of the statuses 0, 1 or 2 that the tests expect.
ProgramRun RunProgram(const QStringList& arguments, const std::filesystem::path& folder) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(CHECK_PROGRAM, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(RenumberProgramTest, RenumberAndAgainstFromTheCommandLine) {
    TempFolder folder;
    folder.Write("game.ini", kStory);
    const ProgramRun printed = RunProgram({"--renumber", "."}, folder.Path());
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, kRenumbered);

    // A story the player reads whole, its sections out of number order.
    const std::string playable =
        "[dialog0]\nfirstAnswer=On\nfirstDirection=2\n[dialog2]\nmessage=seven\n"
        "[dialog1]\nmessage=one\n";
    folder.Write("game.ini", playable);
    folder.Write("old.ini", playable);
    // The sections stand as 0, 2, 1, so file order swaps the numbers 1 and 2 and the file changes.
    EXPECT_EQ(RunProgram({"--renumber", "--in-place"}, folder.Path()).status, 0);
    EXPECT_NE(folder.Read("game.ini"), playable);
    // The renumbered story compared with old.ini gives no finding, which the JSON form prints as
    // an empty array.
    const ProgramRun same = RunProgram({"--against", "old.ini", "--format=json"}, folder.Path());
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "[\n]\n");

    folder.Write("game.ini",
                 "[dialog0]\nfirstAnswer=On\nfirstDirection=0\n[dialog1]\n"
                 "message=seven\n[dialog2]\nmessage=one\n");
    const ProgramRun changed = RunProgram({"--against", "old.ini", "--werror"}, folder.Path());
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out,
              "game.ini:3: warning: firstAnswer \"On\" led to \"seven\" and now leads nowhere "
              "[answer-retargeted]\n"
              "game.ini:4: warning: the ending \"seven\" of the old version is no longer "
              "reachable [ending-lost]\n");

    // Each of these is refused with status 2: --in-place without --renumber, an unknown renumber
    // order, and --renumber together with --against or --map.
    for (const QStringList& wrong : {QStringList{"--in-place"}, QStringList{"--renumber=sideways"},
                                     QStringList{"--renumber", "--against", "old.ini"},
                                     QStringList{"--renumber", "--map", "m.svg"}}) {
        EXPECT_EQ(RunProgram(wrong, folder.Path()).status, 2) << wrong.join(' ').toStdString();
    }
    // An old version that does not exist also gives status 2.
    EXPECT_EQ(RunProgram({"--against", "missing.ini"}, folder.Path()).status, 2);
}

}  // namespace
