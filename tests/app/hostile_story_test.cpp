// Stories and save files written to break the player, run on the real window:
// directions and saved dialogs outside the table, media names that reach
// outside the story's folders or are not text, a huge message and a huge
// story. None of them may crash, read outside the table or show an error box.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/table_rows.h"
#include "support/window_rig.h"

namespace {

using namespace std::string_literals;

class HostileStoryTest : public testing::Test, public WindowRig {};

// --- directions --------------------------------------------------------------

struct DirectionCase {
    const char* name;
    const char* value;     // all four directions of dialog 0, as the file says
    const char* notFound;  // the line an answer shows, or nullptr: nothing happens
};

void PrintTo(const DirectionCase& c, std::ostream* out) {
    *out << c.name << ": every direction " << Quoted(c.value) << " shows "
         << (c.notFound ? Quoted(c.notFound) : "nothing");
}

class DirectionTest : public HostileStoryTest, public testing::WithParamInterface<DirectionCase> {};

// Two dialogs, so "2" is the table's length.
std::string StoryWithDirections(const char* value) {
    std::string story = "[dialog0]\nmessage=start\n";
    for (const char* answer : {"first", "second", "third", "fourth"}) {
        story += answer + "Answer=go\n"s + answer + "Direction=" + value + "\n";
    }
    return story + "[dialog1]\nmessage=one\n";
}

TEST_P(DirectionTest, AnswersOutsideTheTableChangeNothing) {
    const DirectionCase& c = GetParam();
    Start(StoryWithDirections(c.value));
    const QString dialog0 = Shown();
    ASSERT_TRUE(dialog0.startsWith("start\n")) << dialog0.toStdString();

    for (const char* answer : {"1", "2", "3", "4"}) {
        Command(answer);
        const QString expected = c.notFound ? dialog0 + c.notFound + "\n" : dialog0;
        EXPECT_EQ(Shown(), expected) << "answer " << answer;
        EXPECT_EQ(Current(), 0) << "answer " << answer;
        Access().TextPane().setPlainText(dialog0);
    }
    for (const char* command : {"save", "load", "restart", "clear", "help", "1"}) {
        Command(command);
        EXPECT_EQ(Current(), 0) << command;
    }
    EXPECT_EQ(folder.Read("save.ini"), "[save]\r\ncurrentDialog=0\r\nlastImage=\r\nlastMusic=\r\n");
    ExpectNoErrorBox();
}

INSTANTIATE_TEST_SUITE_P(
    Directions, DirectionTest,
    testing::Values(DirectionCase{"Zero", "0", nullptr},
                    DirectionCase{"MinusOne", "-1", "Dialog -1 not found!"},
                    DirectionCase{"TableLength", "2", "Dialog 2 not found!"},
                    DirectionCase{"Int32Max", "2147483647", "Dialog 2147483647 not found!"},
                    DirectionCase{"HexAllOnes", "$FFFFFFFF", "Dialog -1 not found!"},
                    DirectionCase{"Text", "text", nullptr},
                    DirectionCase{"Fraction", "1.5", nullptr}),
    RowNamed());

// --- saved dialogs -------------------------------------------------------------

TEST_F(HostileStoryTest, ASavedDialogOutsideTheTableIsNotFound) {
    const std::pair<const char*, const char*> saves[] = {
        {"-1", "Dialog -1 not found!\n"},
        {"2", "Dialog 2 not found!\n"},
        {"2147483647", "Dialog 2147483647 not found!\n"},
        {"$FFFFFFFF", "Dialog -1 not found!\n"},
    };
    Start("[dialog0]\nmessage=start\nfirstDirection=1\n[dialog1]\nmessage=one\n");
    for (const auto& [saved, shown] : saves) {
        folder.Write("save.ini", "[save]\r\ncurrentDialog="s + saved + "\r\n");
        Command("load");
        EXPECT_EQ(Shown(), shown) << "saved " << saved;
        EXPECT_EQ(Current(), 0) << "saved " << saved;
    }
    Command("1");
    EXPECT_EQ(Current(), 1) << "the answers of the dialog before the load still work";
    ExpectNoErrorBox();
}

// --- media names ---------------------------------------------------------------

struct MediaCase {
    const char* label;
    std::string key;      // image, music or video
    std::string name;     // the name as the story file gives it
    std::string planted;  // a file at the place the name would reach
    QString shown;        // the name as the text pane shows it
};

TEST_F(HostileStoryTest, MediaNamesOutsideTheFoldersCountAsMissing) {
    const std::string outside = (folder.Path() / "outside.png").string();
    const std::vector<MediaCase> cases = {
        {"parent folder", "image", "../outside.png", "outside.png", "../outside.png"},
        {"absolute path", "image", outside, "outside.png", QString::fromStdString(outside)},
        {"NUL byte", "image", "a\0b.png"s, "pictures/a", "a"},
        {"parent folder", "music", "../song.ogg", "song.ogg", "../song.ogg"},
        {"parent folder", "video", "../clip.mp4", "clip.mp4", "../clip.mp4"},
        {"invalid UTF-8", "image", "\xFF\xFD.png", "", "??.png"},
        // Missing even when those bytes name a file: the window opens
        // pictures by their text, which such a name does not have.
        {"invalid UTF-8 naming a file", "image", "\xFF\xFE.png", "pictures/\xFF\xFE.png", "??.png"},
        {"encoded surrogate naming a file", "image", "\xED\xA0\x80.png",
         "pictures/\xED\xA0\x80.png", "???.png"},
        {"above U+10FFFF naming a file", "music", "\xF4\x90\x80\x80.ogg",
         "music/\xF4\x90\x80\x80.ogg", "????.ogg"},
    };
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(c.key + " with " + c.label);
        // A file that is no picture: loading it would show an error box.
        if (!c.planted.empty()) {
            folder.Write(c.planted, "not a picture");
        }
        log.clear();
        Start("[dialog0]\nmessage=start\n" + c.key + "=" + c.name + "\n");
        const QString entry = "\nFile " + c.shown;
        EXPECT_TRUE(Shown().startsWith(entry)) << Shown().toStdString();
        EXPECT_TRUE(Shown().contains(" not found!\nstart\n")) << Shown().toStdString();
        EXPECT_TRUE(Access().PictureView().Picture().isNull());
        EXPECT_FALSE(Logged("music open"));
        EXPECT_FALSE(Logged("launch"));
        ExpectNoErrorBox();
    }
}

// --- size ----------------------------------------------------------------------

// Load and show in the real window, in milliseconds.
// Catches a hang or a blow-up, also in the sanitizer build; the speed itself
// is measured by the benchmarks (the times are recorded as test properties).
constexpr qint64 kHangLimitMs = 30000;

qint64 TimeToShow(HostileStoryTest& test, const std::string& story) {
    QElapsedTimer timer;
    timer.start();
    test.Start(story);
    QCoreApplication::processEvents();
    return timer.elapsed();
}

TEST_F(HostileStoryTest, ATenMegabyteMessageLoadsAndShowsWithinTheHangLimit) {
    std::string message;
    message.reserve(10 << 20);
    while (message.size() < (10u << 20)) {
        message += "The corridor goes on and on, and the lamps hum. ";
    }
    const qint64 elapsed =
        TimeToShow(*this, "[dialog0]\nmessage=" + message + "\nfirstAnswer=on\n");
    RecordProperty("milliseconds", static_cast<int>(elapsed));
    EXPECT_EQ(Access().CurrentGame().dialogs.at(0).message.size(), message.size() - 1);
    EXPECT_GE(Shown().size(), static_cast<qsizetype>(message.size() - 1));
    EXPECT_TRUE(Shown().endsWith("on\n\n\n\n"));
    EXPECT_LT(elapsed, kHangLimitMs) << "load and show took " << elapsed << " ms";
    ExpectNoErrorBox();
}

// Without a break opportunity, laying out a line must not rescan the rest of
// the paragraph for every line it makes.
TEST_F(HostileStoryTest, AMessageOfOneLongWordShowsWithinTheHangLimit) {
    const std::string word(300000, 'x');
    const qint64 elapsed = TimeToShow(*this, "[dialog0]\nmessage=" + word + "\n");
    RecordProperty("milliseconds", static_cast<int>(elapsed));
    EXPECT_GE(Shown().size(), static_cast<qsizetype>(word.size()));
    EXPECT_LT(elapsed, kHangLimitMs) << "load and show took " << elapsed << " ms";
    ExpectNoErrorBox();
}

TEST_F(HostileStoryTest, AHundredThousandDialogsLoadAndAnswersWalkThem) {
    constexpr int kDialogs = 100000;
    std::string story;
    story.reserve(kDialogs * 80);
    for (int j = 0; j < kDialogs; ++j) {
        const std::string next = j + 1 < kDialogs ? std::to_string(j + 1) : "0";
        story += "[dialog" + std::to_string(j) + "]\nmessage=room " + std::to_string(j) +
                 "\nfirstDirection=" + next + "\nsecondDirection=" + std::to_string(kDialogs - 1) +
                 "\n";
    }
    QElapsedTimer timer;
    timer.start();
    Start(story);
    const qint64 loading = timer.elapsed();
    RecordProperty("milliseconds", static_cast<int>(loading));
    ASSERT_EQ(Access().CurrentGame().dialogs.size(), static_cast<std::size_t>(kDialogs));
    EXPECT_LT(loading, kHangLimitMs) << "loading took " << loading << " ms";

    Command("1");
    Command("1");
    EXPECT_EQ(Current(), 2);
    Command("2");
    EXPECT_EQ(Current(), kDialogs - 1);
    EXPECT_TRUE(Shown().startsWith("room 99999\n"));
    Command("1");
    EXPECT_EQ(Current(), kDialogs - 1) << "the last dialog leads nowhere";
    Command("restart");
    EXPECT_EQ(Current(), 0);
    ExpectNoErrorBox();
}

}  // namespace
