/*
 * Drives the real window in author mode against a story in a temporary folder and checks how it
 * follows changes made to the files from outside. Each test first walks the reader from the gate
 * through the hall into the tower. It then changes game.ini or a picture by writing in place,
 * renaming over, deleting, truncating or running an external editor, and waits for the watcher's
 * reloads to settle. The checks compare the shown text, the current dialog, the reload count, the
 * log and the findings stream the window was given. The table of edits shares one expectation:
 * however the file changes, the tower reads "Spire", the reader stays at dialog 2 and the music is
 * left alone.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "check/edit/dialog_renumbering.h"
#include "support/picture_fixtures.h"
#include "support/window_rig.h"

namespace {

namespace fs = std::filesystem;

// Gate -1-> Hall -1-> Tower, with one piece of music from the gate on.
constexpr const char* kStory =
    "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\nmusic=a.ogg\n"
    "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
    "[dialog2]\nmessage=Tower\nfirstAnswer=Down\nfirstDirection=1\n";
// The tower's text rewritten.
constexpr const char* kEdited =
    "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\nmusic=a.ogg\n"
    "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
    "[dialog2]\nmessage=Spire\nfirstAnswer=Down\nfirstDirection=1\n";

// The real window in author mode on a story in a temporary folder, the reader
// in the tower.
class AuthorModeTest : public testing::Test, public WindowRig {
  public:
    // Gives dialog 0's music=a.ogg a file to play and turns on watching with findings as the
    // checker's output. It then restarts and takes answer 1 twice: in kStory, dialog 0's
    // firstDirection=1 leads to the hall and dialog 1's firstDirection=2 leads to the tower, so
    // Current() is 2.
    void StartInTheTower(const std::string& story = kStory) {
        Start(story);
        folder.Write("music/a.ogg", "x");
        form->WatchStory("game.ini", findings);
        Command("restart");
        Command("1");
        Command("1");
        ASSERT_EQ(Current(), 2);
        // Cleared last so that later Logged checks see only what the edit caused, not the music
        // started at the gate.
        log.clear();
    }

    // Truncates and rewrites the same file, so the path keeps its file and a watcher may briefly
    // see it empty. Binary mode keeps each "\n" as one byte, so the bytes on disk match the string
    // constants exactly.
    void WriteInPlace(const std::string& text) {
        std::ofstream file(folder.Path() / "game.ini", std::ios::binary | std::ios::trunc);
        file << text;
    }
    // Writes a sibling file and renames it over game.ini, so the path is replaced whole by a new
    // file instead of being modified.
    void RenameOver(const std::string& text) {
        folder.Write("game.ini.new", text);
        fs::rename(folder.Path() / "game.ini.new", folder.Path() / "game.ini");
    }

    // Counts the reloads that were applied; the failed-load test shows it stays 0 when the file is
    // missing or has no dialogs.
    int Reloads() const { return Access().Author()->ReloadCount(); }
    // Waits for the given number of reloads, then for the quiet time again to
    // see that no other follows.
    void WaitForReloads(int count) {
        // Polls for up to 10 seconds until the count is reached.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Reloads() >= count; }, 10000));
        // Waits a further quiet period plus a 200 ms margin, so that an extra reload triggered
        // late by the same edit would show up and fail the next check.
        QTest::qWait(QuietFileWatch::kQuietMilliseconds + 200);
        EXPECT_EQ(Reloads(), count);
    }
    // Returns the result instead of asserting, so callers choose ASSERT or EXPECT.
    bool WaitForText(const QString& part) {
        return QTest::qWaitFor([&] { return Shown().contains(part); }, 10000);
    }
    // Shared end state after a successful edit: the new message with the unchanged answer, the
    // reader still at dialog 2, no log line mentioning music, and no error box. On failure it
    // prints the first log line.
    void ExpectTheSpireWithTheMusicPlayingOn() {
        EXPECT_EQ(Shown().toStdString(), "Spire\n\nDown\n\n\n\n");
        EXPECT_EQ(Current(), 2);
        EXPECT_FALSE(Logged("music")) << "the music was touched: " << log.front();
        ExpectNoErrorBox();
    }

    // Handed to WatchStory and holds what the checker wrote across reloads; only the findings test
    // reads it.
    std::ostringstream findings;
};

// One way of getting kEdited onto disk, together with the number of reloads that way should cause.
struct EditCase {
    const char* name;
    std::function<void(AuthorModeTest&)> edit;
    int reloads;
};

// Lets gtest print a row by its name.
void PrintTo(const EditCase& row, std::ostream* out) {
    *out << row.name;
}

class AuthorModeEditTest : public AuthorModeTest, public testing::WithParamInterface<EditCase> {};

// Returns a std::string so the lambdas can call substr on it.
std::string Whole() {
    return kEdited;
}

TEST_P(AuthorModeEditTest, TheTextPaneShowsTheNewTextInPlace) {
    StartInTheTower();
    GetParam().edit(*this);
    WaitForReloads(GetParam().reloads);
    ExpectTheSpireWithTheMusicPlayingOn();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AuthorModeEditTest,
    testing::Values(EditCase{"WrittenInPlace", [](AuthorModeTest& t) { t.WriteInPlace(Whole()); },
                             1},
                    EditCase{"RenamedOver", [](AuthorModeTest& t) { t.RenameOver(Whole()); }, 1},
                    EditCase{"RenamedOverTwice",
                             [](AuthorModeTest& t) {
                                 // Writes the unchanged story first; the wait is longer than the
                                 // quiet period, so this counts as its own reload, and the case
                                 // expects 2 in all.
                                 t.RenameOver(kStory);
                                 QTest::qWait(QuietFileWatch::kQuietMilliseconds + 300);
                                 t.RenameOver(Whole());
                             },
                             2},
                    EditCase{"DeletedAndWrittenAgain",
                             [](AuthorModeTest& t) {
                                 // The file is absent for 50 ms. The expected count of 1 means
                                 // this gap must not produce a reload of its own.
                                 fs::remove(t.folder.Path() / "game.ini");
                                 QTest::qWait(50);
                                 t.WriteInPlace(Whole());
                             },
                             1},
                    EditCase{"TruncatedThenWrittenWhole",
                             [](AuthorModeTest& t) {
                                 // Only the first 60 bytes of the edited story, cutting it
                                 // mid-section. With one reload expected, this half file must
                                 // never be applied.
                                 t.WriteInPlace(Whole().substr(0, 60));
                                 QTest::qWait(50);
                                 t.WriteInPlace(Whole());
                             },
                             1},
                    EditCase{"TwoQuickWrites",
                             [](AuthorModeTest& t) {
                                 // The story plus a comment line, then the edit 60 ms later. Both
                                 // writes must merge into one reload.
                                 t.WriteInPlace(std::string(kStory) + "; first\n");
                                 QTest::qWait(60);
                                 t.WriteInPlace(Whole());
                             },
                             1}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Runs an external editor headless to replace the tower's message and write-quit. The test is
// skipped when no such executable is on the PATH.
TEST_F(AuthorModeTest, FollowsAWriteByNeovim) {
    const QString nvim = QStandardPaths::findExecutable("nvim");
    if (nvim.isEmpty()) {
        GTEST_SKIP() << "nvim is not installed (the project's package list has neovim)";
    }
    StartInTheTower();
    QProcess editor;
    editor.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points HOME and the XDG folders into the temporary folder. Together with -n, -i NONE and -u
    // NONE, the editor then reads no user configuration and leaves no swap or state files outside
    // the test.
    environment.insert("HOME", QString::fromStdString(folder.Path().string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder.Path() / "xdg").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((folder.Path() / "xdg").string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((folder.Path() / "xdg").string()));
    editor.setProcessEnvironment(environment);
    editor.start(nvim, {"--headless", "-n", "-i", "NONE", "-u", "NONE", "game.ini",
                        "+%s/^message=Tower$/message=Spire/", "+wq"});
    ASSERT_TRUE(editor.waitForFinished(30000)) << editor.readAllStandardError().toStdString();
    ASSERT_EQ(editor.exitCode(), 0) << editor.readAllStandardError().toStdString();
    // Checks the bytes on disk before waiting. A later failure then lies with the watcher, not the
    // editor.
    ASSERT_EQ(folder.Read("game.ini"), kEdited);
    WaitForReloads(1);
    ExpectTheSpireWithTheMusicPlayingOn();
}

// Swapping dialogs 1 and 2 makes the tower dialog 1. After the reload the reader is at 1 and still
// sees "Tower", so the place follows the dialog renumbered under it rather than the old number. No
// music is touched.
TEST_F(AuthorModeTest, AStoryRenumberedByTheCheckerKeepsThePlace) {
    StartInTheTower();
    const DialogRenumbering renumbered = RenumberDialogs(kStory, DialogMapping{{1, 2}, {2, 1}});
    ASSERT_TRUE(renumbered.bytes.has_value());
    RenameOver(*renumbered.bytes);
    WaitForReloads(1);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Shown().toStdString(), "Tower\n\nDown\n\n\n\n");
    EXPECT_FALSE(Logged("music"));
}

// Author mode appends "[watching]" to the window title.
TEST_F(AuthorModeTest, TheTitleSaysWatching) {
    StartInTheTower();
    EXPECT_EQ(form->windowTitle(), "Quillmere v1.0 [watching]");
}

// A load that fails is not counted as a reload. The old text stays, with one line appended saying
// why.
TEST_F(AuthorModeTest, AStoryThatCannotBeLoadedKeepsTheOldOneWithOneLine) {
    StartInTheTower();
    fs::remove(folder.Path() / "game.ini");
    // No reload happens here, so it waits for the text rather than for a reload.
    ASSERT_TRUE(WaitForText("Story not reloaded: game.ini not found."));
    EXPECT_EQ(Shown().toStdString(),
              "Tower\n\nDown\n\n\n\nStory not reloaded: game.ini not found.\n");
    // A file holding only a comment line fails with its own message, and the reader stays at
    // dialog 2.
    WriteInPlace("; nothing yet\n");
    ASSERT_TRUE(WaitForText("Story not reloaded: game.ini has no dialogs."));
    EXPECT_EQ(Reloads(), 0);
    EXPECT_EQ(Current(), 2);

    // The first good file is reload 1, since the two failures did not count.
    WriteInPlace(kEdited);
    WaitForReloads(1);
    ExpectTheSpireWithTheMusicPlayingOn();
}

TEST_F(AuthorModeTest, ABrokenPathStopsWhereItHoldsAndSaysSo) {
    StartInTheTower();
    // Dialog 1 loses its firstDirection and dialog 2 is gone. Answer 1 of dialog 1 now leads
    // nowhere, so the reader is put back at dialog 1, the last step on its path that still exists,
    // with a notice line above the text.
    WriteInPlace(
        "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\nmusic=a.ogg\n"
        "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\n");
    WaitForReloads(1);
    EXPECT_EQ(Shown().toStdString(),
              "Story changed: answer 1 of dialog 1 now leads nowhere; you are at dialog 1.\n"
              "Hall\n\nStairs\n\n\n\n");
    EXPECT_EQ(Current(), 1);

    // The whole file again brings the reader back up.
    WriteInPlace(kEdited);
    // The second reload restores dialog 2, and the reader is back at 2, as
    // ExpectTheSpireWithTheMusicPlayingOn checks.
    WaitForReloads(2);
    ExpectTheSpireWithTheMusicPlayingOn();
}

TEST_F(AuthorModeTest, TheFindingsOfEachReloadGoToStandardErrorInTheCompilersForm) {
    // The tower is an ending: the story has nothing to find.
    const std::string clean =
        "[dialog0]\nmessage=Gate\nfirstAnswer=Enter\nfirstDirection=1\nmusic=a.ogg\n"
        "[dialog1]\nmessage=Hall\nfirstAnswer=Stairs\nfirstDirection=2\n"
        "[dialog2]\nmessage=Tower\n";
    // The tower has no answers, so it is an ending and the checker has nothing to report.
    StartInTheTower(clean);
    WriteInPlace(clean + "firstAnswer=Fly\nfirstDirection=9\n");
    WaitForReloads(1);
    EXPECT_EQ(findings.str(),
              "game.ini:13: error: firstDirection leads to dialog 9, which is not in the story "
              "[direction-outside]\n");
    // Emptied so the next check sees only what the second reload wrote; the clean file then adds
    // nothing.
    findings.str("");
    WriteInPlace(clean);
    WaitForReloads(2);
    EXPECT_EQ(findings.str(), "");
}

// Writing a save in the story's folder must not count as a change to game.ini; nothing reloads
// within the quiet period plus 300 ms.
TEST_F(AuthorModeTest, SavingBesideTheStoryIsNoChangeOfIt) {
    StartInTheTower();
    Command("save");
    QTest::qWait(QuietFileWatch::kQuietMilliseconds + 300);
    EXPECT_EQ(Reloads(), 0);
}

TEST_F(AuthorModeTest, APictureOnScreenWhoseFileChangesIsDecodedAgain) {
    folder.WorkIn();
    folder.Write("pictures/room.png", View(EncodedPicture(SolidPicture(8, 8, Qt::red), "png")));
    // The image line is appended to kStory's last section, so it belongs to dialog 2, the tower,
    // where the reader ends up.
    StartInTheTower(std::string(kStory) + "image=room.png\n");
    ASSERT_EQ(Access().PictureView().Picture().pixelColor(0, 0), QColor(Qt::red));
    folder.Write("pictures/room.png.new",
                 View(EncodedPicture(SolidPicture(8, 8, Qt::blue), "png")));
    // Replaces the picture by rename. The view must decode the new file without any story change,
    // turning the first pixel from red to blue.
    fs::rename(folder.Path() / "pictures/room.png.new", folder.Path() / "pictures/room.png");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Access().PictureView().Picture().pixelColor(0, 0) == QColor(Qt::blue); },
        10000));
    ExpectNoErrorBox();
}

}  // namespace
