/*
 * Checks how a Presenter shows one dialog. It clears the screen, launches the video, changes the
 * music, shows the picture and writes the message and answers. PresentationRig supplies recording
 * screen, music and video doubles that log into one call list, and tests call Take to collect or
 * set aside what was logged so far. The fixture creates the media files in a temporary working
 * folder. Tests compare that log with the Game's currentDialog, lastMusic and lastImage, which the
 * Presenter updates and uses to skip music and pictures already shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "presentation/presenter.h"
#include "support/presentation_rig.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PresenterTest : public testing::Test, public PresentationRig {
  protected:
    PresenterTest() {
        folder.WorkIn();
        for (const char* file : {"video/intro.mp4", "music/a.ogg", "music/b.ogg",
                                 "pictures/room.png", "pictures/Room.png", "pictures/hall.png"}) {
            folder.Write(file, "x");
        }
    }

    // Each dialog's id equals its index and its message is "message " plus that index, which the
    // expected appends rely on.
    TdialogClass& AddDialog() {
        TdialogClass& dialog = game.dialogs.emplace_back();
        dialog.id = static_cast<std::int32_t>(game.dialogs.size() - 1);
        dialog.message = "message " + std::to_string(dialog.id);
        return dialog;
    }

    // The video is expected to be launched by its absolute path under the working folder, built
    // from this.
    std::string Cwd() const { return fs::current_path().string(); }

    TempFolder folder;
};

TEST_F(PresenterTest, RunsTheStepsInOrder) {
    AddDialog();
    TdialogClass& d = AddDialog();
    d.video = "intro.mp4";
    d.prevMusicStop = true;
    d.music = "a.ogg";
    d.image = "room.png";
    d.firstAnswer = "1. Yes";
    d.secondAnswer = "2. No";
    presenter.ShowDialog(1);
    // Order: clear; pause, launch and resume around the video; stop and close for prevMusicStop;
    // stop, close, open and play for the new track; picture; then the message and four answers,
    // the first prefixed with CR LF and the empty ones appended as empty text.
    EXPECT_EQ(Take(), (CallLog{"clear", "music pause", "launch " + Cwd() + "/video/intro.mp4",
                               "music resume", "music stop", "music close", "music stop",
                               "music close", "music open music/a.ogg", "music play",
                               "picture pictures/room.png", "append message 1", "append \r\n1. Yes",
                               "append 2. No", "append ", "append "}));
    EXPECT_EQ(game.currentDialog, 1);
    EXPECT_EQ(game.lastMusic, "a.ogg");
    EXPECT_EQ(game.lastImage, "room.png");
    EXPECT_EQ(screen.text, "message 1\r\n\r\n1. Yes\r\n2. No\r\n\r\n\r\n");
}

TEST_F(PresenterTest, AFileThatIsNoVideoEndsThePresentationWithTheMusicPlaying) {
    AddDialog();
    TdialogClass& d = AddDialog();
    d.video = "intro.mp4";
    d.music = "a.ogg";
    // A launcher that reports no video makes ShowDialog throw right after the clear, before the
    // music is paused, so the music keeps playing.
    launcher.video = false;
    EXPECT_THROW(
        {
            try {
                presenter.ShowDialog(1);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Not a video file: intro.mp4");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(Take(), CallLog{"clear"});
    EXPECT_EQ(game.currentDialog, 0);
}

TEST_F(PresenterTest, MissingMediaAreReportedInTheOrderVideoMusicPicture) {
    TdialogClass& d = AddDialog();
    d.video = "none.avi";
    d.music = "none.mp3";
    d.image = "none.png";
    presenter.ShowDialog(0);
    // Each missing file appends its own not-found line before the message, and neither lastMusic
    // nor lastImage takes the missing name.
    EXPECT_EQ(Take(),
              (CallLog{"clear", "append \r\nFile none.avi not found!",
                       "append \r\nFile none.mp3 not found!", "append \r\nFile none.png not found!",
                       "append message 0", "append \r\n", "append ", "append ", "append "}));
    EXPECT_EQ(game.lastMusic, "");
    EXPECT_EQ(game.lastImage, "");
}

TEST_F(PresenterTest, SameMusicTwiceStartsItOnceAndEmptyMusicKeepsIt) {
    AddDialog().music = "a.ogg";
    AddDialog().music = "a.ogg";
    AddDialog();
    presenter.ShowDialog(0);
    Take();
    presenter.ShowDialog(1);
    presenter.ShowDialog(2);
    // No music call is logged: dialog 1 repeats lastMusic and dialog 2 names no music.
    for (const std::string& call : Take()) {
        EXPECT_EQ(call.rfind("music", 0), std::string::npos) << call;
    }
    EXPECT_EQ(game.lastMusic, "a.ogg");
}

TEST_F(PresenterTest, MissingMusicKeepsLastMusicAndIsTriedAgain) {
    AddDialog().music = "a.ogg";
    AddDialog().music = "late.ogg";
    AddDialog().music = "late.ogg";
    presenter.ShowDialog(0);
    presenter.ShowDialog(1);
    // late.ogg was missing, so lastMusic still names a.ogg, and the next request for late.ogg is
    // not treated as a repeat.
    EXPECT_EQ(game.lastMusic, "a.ogg");
    folder.Write("music/late.ogg", "x");
    Take();
    presenter.ShowDialog(2);
    // Index 0 is the clear, so the music change starts right after it.
    EXPECT_EQ(Take()[1], "music stop");
    EXPECT_EQ(game.lastMusic, "late.ogg");
}

TEST_F(PresenterTest, StopWithUnchangedMusicEndsInSilence) {
    AddDialog().music = "a.ogg";
    TdialogClass& d = AddDialog();
    d.music = "a.ogg";
    d.prevMusicStop = true;
    presenter.ShowDialog(0);
    Take();
    presenter.ShowDialog(1);
    // The stop ends a.ogg, and because a.ogg equals lastMusic it is not opened again, which leaves
    // silence while lastMusic still names it.
    EXPECT_EQ(Take(), (CallLog{"clear", "music stop", "music close", "append message 1",
                               "append \r\n", "append ", "append ", "append "}));
    EXPECT_EQ(game.lastMusic, "a.ogg");
}

TEST_F(PresenterTest, PresentingAgainReplaysTheVideoButNotMusicOrPicture) {
    TdialogClass& d = AddDialog();
    d.video = "intro.mp4";
    d.music = "a.ogg";
    d.image = "room.png";
    presenter.ShowDialog(0);
    Take();
    // Showing the same dialog again launches the video again, but music and picture are found
    // unchanged.
    presenter.ShowDialog(0);
    const CallLog calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "launch " + Cwd() + "/video/intro.mp4"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "music play"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "picture pictures/room.png"), 0);
}

TEST_F(PresenterTest, PictureNamesCompareWithLetterCase) {
    AddDialog().image = "Room.png";
    AddDialog().image = "room.png";
    presenter.ShowDialog(0);
    presenter.ShowDialog(1);
    const CallLog calls = Take();
    // Room.png and room.png are different names, so each is shown once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "picture pictures/Room.png"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "picture pictures/room.png"), 1);
}

TEST_F(PresenterTest, FailedPictureEndsThePresentationAtThatStep) {
    AddDialog().image = "hall.png";
    TdialogClass& d = AddDialog();
    d.music = "b.ogg";
    d.image = "room.png";
    presenter.ShowDialog(0);
    screen.failingPicture = "pictures/room.png";
    // The music step runs before the picture, so lastMusic already holds b.ogg when the picture
    // fails, while currentDialog and lastImage keep their old values and the cleared text stays
    // empty.
    EXPECT_THROW(presenter.ShowDialog(1), std::runtime_error);
    EXPECT_EQ(game.currentDialog, 0);
    EXPECT_EQ(game.lastImage, "hall.png");
    EXPECT_EQ(game.lastMusic, "b.ogg");
    EXPECT_EQ(screen.text, "");
}

TEST_F(PresenterTest, NamesThePicturesItsAnswersLeadToOtherThanTheOneShown) {
    folder.Write("secret.png", "x");
    TdialogClass& start = AddDialog();
    start.image = "room.png";
    AddDialog().image = "hall.png";
    AddDialog().image = "room.png";
    AddDialog().image = "missing.png";
    AddDialog().image = "../secret.png";
    AddDialog();
    AddDialog().image = "Room.png";
    // Sets dialog 0's four directions, shows it and returns the picture paths the screen was told
    // may follow.
    const auto leadTo = [&](std::int32_t first, std::int32_t second, std::int32_t third,
                            std::int32_t fourth) {
        TdialogClass& d = game.dialogs[0];
        d.firstDirection = first;
        d.secondDirection = second;
        d.thirdDirection = third;
        d.fourthDirection = fourth;
        presenter.ShowDialog(0);
        return screen.picturesMayFollow;
    };
    using Paths = std::vector<std::string>;
    // Directions 6, 1, 1, 2 give Room.png then hall.png; the second 1 is a duplicate, and dialog
    // 2's room.png is the picture already on screen.
    EXPECT_EQ(leadTo(6, 1, 1, 2), (Paths{"pictures/Room.png", "pictures/hall.png"}))
        << "in answer order, once each, without the picture on screen";
    // Dialog 3's file is missing, dialog 4's name leaves the folder, dialog 5 has no picture and
    // dialog 0 shows room.png itself.
    EXPECT_EQ(leadTo(3, 4, 5, 0), Paths{}) << "missing, unsafe and empty names";
    // -1, 7 and INT32_MAX are not indices of the seven dialogs, so they name nothing.
    EXPECT_EQ(leadTo(-1, 7, 2147483647, 0), Paths{}) << "directions outside the table";

    // A leftover value shows whether a failed presentation changes the list.
    screen.picturesMayFollow = {"stale"};
    screen.failingPicture = "pictures/hall.png";
    game.dialogs[0].image = "hall.png";
    EXPECT_THROW(presenter.ShowDialog(0), std::runtime_error);
    EXPECT_EQ(screen.picturesMayFollow, Paths{"stale"}) << "a failed presentation names nothing";
}

TEST_F(PresenterTest, FailedVideoLeavesTheMusicPausedAndTheDialogUnchanged) {
    AddDialog();
    AddDialog().video = "intro.mp4";
    presenter.ShowDialog(0);
    launcher.fail = true;
    Take();
    EXPECT_THROW(presenter.ShowDialog(1), std::runtime_error);
    // The log ends at the launch: no resume follows, so the music stays paused.
    EXPECT_EQ(Take(), (CallLog{"clear", "music pause", "launch " + Cwd() + "/video/intro.mp4"}));
    EXPECT_EQ(game.currentDialog, 0);
}

TEST_F(PresenterTest, GuardRefusesIndicesOutsideTheTable) {
    AddDialog();
    AddDialog();
    presenter.ShowDialog(1);
    // Indices on both sides of the two-dialog table, including the int32 extremes, each get one
    // append and no clear.
    for (const std::int32_t index : {-1, 2, 2147483647, INT32_MIN}) {
        Take();
        presenter.PresentDialog(index);
        EXPECT_EQ(Take(), CallLog{"append Dialog " + std::to_string(index) + " not found!"});
        EXPECT_EQ(game.currentDialog, 1);
    }
    // A table with no dialogs refuses even index 0.
    Game empty;
    Presenter onEmpty(empty, screen, music, video);
    onEmpty.PresentDialog(0);
    EXPECT_EQ(Take(), CallLog{"append Dialog 0 not found!"});
}

TEST_F(PresenterTest, NamesLeavingTheirFolderCountAsMissing) {
    folder.Write("secret.png", "x");
    TdialogClass& d = AddDialog();
    d.image = "../secret.png";
    // The embedded NUL keeps this name apart from the existing a.ogg, so it counts as missing and
    // no music plays.
    d.music = std::string("a.ogg\0.txt", 10);
    d.video = "/etc/passwd";
    presenter.ShowDialog(0);
    const CallLog calls = Take();
    // Index 1 follows the clear; the video is reported first and the picture at index 3, after the
    // music.
    EXPECT_EQ(calls[1], "append \r\nFile /etc/passwd not found!");
    EXPECT_EQ(calls[3], "append \r\nFile ../secret.png not found!");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "music play"), 0);
}

// Only a slash separates, and only ".." between slashes leaves the folder:
// backslashes and colons are bytes of ordinary names inside it.
TEST_F(PresenterTest, BackslashesAndColonsAreOrdinaryBytesOfANameHere) {
    const std::vector<std::string> names = {"a:b.png", "\\x.png", "..\\x.png",    "c:\\x.png",
                                            "x\\.png", "..x.png", "sub/..\\x.png"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        folder.Write("pictures/" + name, "x");
        // Resetting the game empties lastImage, so each name is shown afresh.
        game = Game{};
        AddDialog().image = name;
        presenter.ShowDialog(0);
        // Index 0 is the clear, so index 1 is the picture call, which takes the name unchanged.
        EXPECT_EQ(Take().at(1), "picture pictures/" + name);
    }
    for (const std::string name : {"../x.png", "sub/../../x.png", "sub/..", "/x.png"}) {
        SCOPED_TRACE(name);
        game = Game{};
        AddDialog().image = name;
        presenter.ShowDialog(0);
        EXPECT_EQ(Take().at(1), "append \r\nFile " + name + " not found!");
    }
}

TEST(MusicChannelTest, ReplacesWhatPlaysAndNeverOpensNamesWithQuotes) {
    CallLog log;
    RecordingMusicDevice device(log);
    MusicChannel music(device);
    // Each call first stops and closes what plays; a name holding a double quote is not opened,
    // and an empty name only silences.
    music.PlayMusic("a b.ogg");
    music.PlayMusic("say \"hi\".ogg");
    music.PlayMusic("");
    EXPECT_EQ(log, (CallLog{"music stop", "music close", "music open music/a b.ogg", "music play",
                            "music stop", "music close", "music stop", "music close"}));
}

TEST_F(PresenterTest, AfterAStoryChangeNeitherVideoNorMusicStopRunsAgain) {
    TdialogClass& d = AddDialog();
    d.video = "intro.mp4";
    d.prevMusicStop = true;
    d.music = "a.ogg";
    d.image = "room.png";
    presenter.ShowDialog(0);
    Take();
    d.message = "new text";
    // After a story change the video and the prevMusicStop are skipped, the note is appended after
    // the clear, and unchanged music and picture are left alone.
    presenter.ShowAfterStoryChange(0, "Story changed: a line.");
    EXPECT_EQ(Take(), (CallLog{"clear", "append Story changed: a line.", "append new text",
                               "append \r\n", "append ", "append ", "append "}));

    d.music = "b.ogg";
    d.image = "hall.png";
    // An empty note appends nothing, while new music and a new picture are still started.
    presenter.ShowAfterStoryChange(0, "");
    EXPECT_EQ(Take(), (CallLog{"clear", "music stop", "music close", "music open music/b.ogg",
                               "music play", "picture pictures/hall.png", "append new text",
                               "append \r\n", "append ", "append ", "append "}));
}

}  // namespace
