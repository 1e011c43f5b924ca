/*
 * Calls SaveGame and LoadGame directly on a four-dialog table in a temporary folder, then reads
 * back save.ini and the calls the recording fakes log. The fixture creates a picture and a video
 * so load has media to find, and each dialog's message names its index. Tests cover the exact save
 * text and how other sections of an existing file are kept. They also cover what load does with
 * missing, out-of-range or non-numeric values, and that a save which cannot finish leaves the
 * earlier file as it was. The last group plants links and FIFOs at save.ini and checks that
 * neither load nor save touches what they point at.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "child_process/child_process.h"
#include "commands/save_game.h"
#include "support/presentation_rig.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class SaveGameTest : public testing::Test, public PresentationRig {
  protected:
    SaveGameTest() {
        folder.WorkIn();
        folder.Write("pictures/room.png", "x");
        folder.Write("video/intro.mp4", "x");
        for (int i = 0; i < 4; ++i) {
            TdialogClass& d = game.dialogs.emplace_back();
            d.id = i;
            d.message = "message " + std::to_string(i);
        }
    }

    // True when any logged call equals the given text exactly.
    bool Logged(const CallLog& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    TempFolder folder;
};

TEST_F(SaveGameTest, FirstSaveWritesFourLinesWithoutMark) {
    game.currentDialog = 3;
    game.lastImage = "a.png";
    game.lastMusic = "b.mp3";
    SaveGame(game, screen);
    EXPECT_EQ(folder.Read("save.ini"),
              "[save]\r\ncurrentDialog=3\r\nlastImage=a.png\r\nlastMusic=b.mp3\r\n");
    // Take returns the calls logged since the last Take, so each check sees only this step's
    // calls.
    EXPECT_EQ(Take(), CallLog{"append game saved."});
}

// The existing file is rewritten with CR LF lines and with no blanks around '='. The [SAVE]
// section and the CurrentDialog key match regardless of case. A line with no '=' comes back as an
// empty key, and keys the section lacked are appended to it. The second save changes only
// currentDialog, so the file keeps a single section.
TEST_F(SaveGameTest, SaveIntoAFileWithOtherContentKeepsItAndSavingTwiceKeepsOneSection) {
    folder.Write("save.ini", "; my saves\n[other]\nx = 1\n\n[SAVE]\nCurrentDialog = 1\njunk\n");
    game.currentDialog = 3;
    game.lastImage = "a.png";
    game.lastMusic = "b.mp3";
    SaveGame(game, screen);
    game.currentDialog = 2;
    SaveGame(game, screen);
    EXPECT_EQ(folder.Read("save.ini"),
              "; my saves\r\n[other]\r\nx=1\r\n\r\n[SAVE]\r\nCurrentDialog=2\r\n=junk\r\n"
              "lastImage=a.png\r\nlastMusic=b.mp3\r\n");
}

TEST_F(SaveGameTest, LoadWithoutASaveFileSaysSo) {
    LoadGame(game, screen, music, presenter);
    EXPECT_EQ(Take(), CallLog{"append save.ini not found!"});
    // A folder named save.ini is treated the same as no file.
    fs::create_directory("save.ini");
    LoadGame(game, screen, music, presenter);
    EXPECT_EQ(Take(), CallLog{"append save.ini not found!"});
}

TEST_F(SaveGameTest, LoadRestoresPictureMusicAndDialog) {
    game.dialogs[2].video = "intro.mp4";
    game.dialogs[2].image = "room.png";
    game.dialogs[2].music = "theme.ogg";
    folder.Write("save.ini", "[save]\ncurrentDialog=2\nlastImage=room.png\nlastMusic=theme.ogg\n");
    LoadGame(game, screen, music, presenter);
    const CallLog calls = Take();
    // Order is checked by position: clear comes first, then the saved picture, and the music is
    // opened at position 4 with no check that the file exists. The dialog's own picture is the
    // same as the saved one and is drawn just once. The video is launched with an absolute path
    // under the working folder.
    ASSERT_GE(calls.size(), 6U);
    EXPECT_EQ(calls[0], "clear");
    EXPECT_EQ(calls[1], "picture pictures/room.png");
    EXPECT_EQ(calls[4], "music open music/theme.ogg") << "played without an existence test";
    EXPECT_TRUE(Logged(calls, "launch " + fs::current_path().string() + "/video/intro.mp4"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "picture pictures/room.png"), 1);
    EXPECT_EQ(game.currentDialog, 2);
    EXPECT_EQ(game.lastImage, "room.png");
    EXPECT_EQ(game.lastMusic, "theme.ogg");
}

TEST_F(SaveGameTest, SaveThenLoadShowsTheSameDialog) {
    // Saving at dialog 1 and then moving to dialog 3 means only the load can bring back message 1.
    // That message is followed by its blank line and four empty answer lines, all in CR LF.
    presenter.ShowDialog(1);
    game.lastImage = "room.png";
    SaveGame(game, screen);
    presenter.ShowDialog(3);
    LoadGame(game, screen, music, presenter);
    EXPECT_EQ(game.currentDialog, 1);
    EXPECT_EQ(screen.text, "message 1\r\n\r\n\r\n\r\n\r\n\r\n");
}

// The save has no lastMusic or lastImage keys. Loading stops the music and clears lastMusic, but
// issues no picture call, so the picture on screen stays.
TEST_F(SaveGameTest, EmptyLastMusicSilencesAndEmptyLastImageKeepsThePicture) {
    game.lastMusic = "old.ogg";
    folder.Write("save.ini", "[save]\ncurrentDialog=1\n");
    LoadGame(game, screen, music, presenter);
    const CallLog calls = Take();
    EXPECT_EQ(calls[1], "music stop");
    EXPECT_FALSE(Logged(calls, "music play"));
    for (const std::string& call : calls) {
        EXPECT_EQ(call.rfind("picture", 0), std::string::npos) << call;
    }
    EXPECT_EQ(game.lastMusic, "");
}

TEST_F(SaveGameTest, SavedDialogOutsideTheTableIsRefused) {
    // Each value lies outside indices 0 to 3; the test expects the dollar form to load as -1. In
    // every case load appends the not-found line and leaves currentDialog at 1.
    const std::pair<const char*, const char*> cases[] = {
        {"4", "append Dialog 4 not found!"},
        {"-1", "append Dialog -1 not found!"},
        {"$FFFFFFFF", "append Dialog -1 not found!"},
        {"2147483647", "append Dialog 2147483647 not found!"},
    };
    for (const auto& [saved, expected] : cases) {
        game.currentDialog = 1;
        folder.Write("save.ini", std::string("[save]\ncurrentDialog=") + saved + "\n");
        LoadGame(game, screen, music, presenter);
        EXPECT_EQ(Take().back(), expected) << saved;
        EXPECT_EQ(game.currentDialog, 1) << saved;
    }
    // A value that is not a number loads as 0, which is inside the table.
    folder.Write("save.ini", "[save]\ncurrentDialog=text\n");
    LoadGame(game, screen, music, presenter);
    EXPECT_EQ(game.currentDialog, 0) << "text that is no number loads dialog 0";
}

TEST_F(SaveGameTest, FailedSaveLeavesTheOldSaveWholeNotHalfReplaced) {
    // Room for a file of the old size but not for the new save: a save that
    // stored each value on its own would leave the new dialog beside the old
    // picture and music.
    const std::string old =
        "[save]\r\ncurrentDialog=1\r\nlastImage=old.png\r\nlastMusic=old.ogg\r\n";
    // Runs once with an old save in place and once with none, so both the replace path and the
    // create path are checked.
    for (const bool firstSave : {false, true}) {
        if (firstSave) {
            fs::remove("save.ini");
        } else {
            folder.Write("save.ini", old);
        }
        game.currentDialog = 2;
        game.lastImage = "a-much-longer-picture-name.png";
        game.lastMusic = "a-much-longer-music-name.ogg";
        // The limits apply only to a child process, so the test process can still write files.
        // Ignoring SIGXFSZ turns an oversized write into a failed write instead of killing the
        // child. A limit one byte over the old size lets a file of the old size fit, while the
        // longer new save cannot.
        const ChildOutcome outcome = RunInChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{old.size() + 1, old.size() + 1};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                SaveGame(game, screen);
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
            return std::string("saved");
        });
        EXPECT_EQ(outcome.report, "Stream write error");
        if (firstSave) {
            EXPECT_FALSE(fs::exists("save.ini"));
        } else {
            EXPECT_EQ(folder.Read("save.ini"), old);
        }
        // Counting entries shows no partial file was left behind: the two folders plus the old
        // save, or just the two folders on a first save.
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
                  firstSave ? 2 : 3)
            << "only pictures/, video/ and the old save.ini";
    }
}

// With a folder in the way, the save throws before reporting success, and the folder's contents
// stay as they were.
TEST_F(SaveGameTest, UnwritableSaveRaisesAndKeepsEverything) {
    fs::create_directory("save.ini");
    folder.Write("save.ini/inside", "keep");
    EXPECT_THROW(SaveGame(game, screen), std::runtime_error);
    EXPECT_TRUE(Take().empty()) << "no \"game saved.\" after a failed store";
    EXPECT_EQ(folder.Read("save.ini/inside"), "keep");
}

struct PlantedSaveCase {
    const char* name;
    // Plants save.ini in the story folder; outside is a folder of the
    // reader's own, holding a file of secrets.
    void (*plant)(const fs::path& outside);
};

const std::string secret = "aws_secret_access_key = K3y0fTheReader\n[save]\ncurrentDialog = 2\n";

class PlantedSaveFileTest : public SaveGameTest,
                            public testing::WithParamInterface<PlantedSaveCase> {};

// A save.ini that is no regular file of the folder's own: load finds no save,
// save writes a fresh file in place of the entry (with the bits a new file
// gets), and nothing outside is read, written or blocked on.
TEST_P(PlantedSaveFileTest, IsNoSaveAndIsReplacedByAFreshOne) {
    // The outside folder holds planted text; later the story folder is scanned for a fragment of
    // it, to show the text was never copied in.
    TempFolder outside;
    outside.Write("credentials", secret);
    GetParam().plant(outside.Path());
    // With umask 027, a fresh file made with mode 0666 ends up as 0640, which the permissions
    // check below expects. The previous mask is restored after the save.
    const mode_t previousMask = umask(027);

    LoadGame(game, screen, music, presenter);
    EXPECT_EQ(Take(), CallLog{"append save.ini not found!"});

    game.currentDialog = 1;
    SaveGame(game, screen);
    EXPECT_EQ(Take(), CallLog{"append game saved."});
    umask(previousMask);
    // symlink_status looks at save.ini itself, so a link left in place would fail the regular-file
    // check even if its target were a file.
    const fs::file_status saved = fs::symlink_status("save.ini");
    ASSERT_TRUE(fs::is_regular_file(saved));
    EXPECT_EQ(folder.Read("save.ini"), "[save]\r\ncurrentDialog=1\r\nlastImage=\r\nlastMusic=\r\n");
    EXPECT_EQ(saved.permissions(), fs::perms(0640)) << "0666 less the umask";

    EXPECT_EQ(outside.Read("credentials"), secret);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path())) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            EXPECT_EQ(bytes.find("K3y0f"), std::string::npos) << entry.path();
        }
    }

    // A second load reads the fresh save and returns to dialog 1.
    LoadGame(game, screen, music, presenter);
    EXPECT_EQ(game.currentDialog, 1);
}

// Links to a file outside, to a device, to a FIFO and to nothing, plus a FIFO in the folder
// itself. Opening a FIFO blocks until its other end is opened, so the FIFO rows also check that
// load and save return.
INSTANTIATE_TEST_SUITE_P(
    Table, PlantedSaveFileTest,
    testing::Values(
        PlantedSaveCase{"link to a secret",
                        [](const fs::path& outside) {
                            fs::create_symlink(outside / "credentials", "save.ini");
                        }},
        PlantedSaveCase{"link to dev null",
                        [](const fs::path&) { fs::create_symlink("/dev/null", "save.ini"); }},
        PlantedSaveCase{"link to a FIFO",
                        [](const fs::path& outside) {
                            // An ASSERT inside the lambda returns only from the lambda, so a
                            // failed mkfifo stops the planting but not the test.
                            ASSERT_EQ(mkfifo((outside / "pipe").c_str(), 0644), 0);
                            fs::create_symlink(outside / "pipe", "save.ini");
                        }},
        PlantedSaveCase{"FIFO", [](const fs::path&) { ASSERT_EQ(mkfifo("save.ini", 0644), 0); }},
        PlantedSaveCase{
            "dangling link",
            [](const fs::path& outside) { fs::create_symlink(outside / "gone", "save.ini"); }}),
    RowNamed());

}  // namespace
