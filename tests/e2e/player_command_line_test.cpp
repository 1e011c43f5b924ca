/*
 * Runs the built player as a separate process and checks only what it does before it would open a
 * window: printing help or version, rejecting options and surplus stories, and rejecting paths or
 * dialog numbers a story cannot satisfy. Every test goes through RunPlayerProgram, which starts
 * the player with no display and collects its exit status and both output streams in one
 * ProgramRun. The tests then compare the exit status and the exact text on standard output and
 * standard error.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Result of one player run; status keeps -1 unless the process exited normally, so a crash or a
// kill can never pass as status 0 or 2.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts the built player. Qt's xcb platform with no display aborts the
// program as soon as it makes its application object, so an exit status here
// proves that the player ended before any window.
ProgramRun RunPlayerProgram(const QStringList& arguments) {
    // Starts from the test's own environment so that the program still finds its libraries and
    // paths, then takes away every display the host may offer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess player;
    player.setProcessEnvironment(environment);
    player.start(QStringLiteral(PLAYER_PROGRAM), arguments);
    // A run that outlasts 20 seconds fails the test here, but the function still returns whatever
    // status and output Qt reports, so the checks that follow also report.
    EXPECT_TRUE(player.waitForFinished(20000));
    ProgramRun run;
    // exitCode() carries no meaning after a crash, so an abnormal exit maps to -1.
    run.status = player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1;
    run.out = player.readAllStandardOutput().toStdString();
    run.err = player.readAllStandardError().toStdString();
    return run;
}

// rfind(prefix, 0) == 0 is a prefix check: help must begin with its usage line, and version must
// begin with the program name, without pinning the version number itself.
TEST(PlayerProcessTest, HelpAndVersionPrintAndExitWithoutAWindow) {
    const ProgramRun help = RunPlayerProgram({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: quillmere [STORY]\n", 0), 0U) << help.out;

    const ProgramRun version = RunPlayerProgram({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out.rfind("quillmere ", 0), 0U) << version.out;
}

struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* firstLine;
};

// Lets gtest print a failing row by its name rather than by the raw bytes of the struct.
void PrintTo(const UsageCase& row, std::ostream* out) {
    *out << row.name;
}

class PlayerUsageTest : public testing::TestWithParam<UsageCase> {};

// Qt's own options never reach Qt: each is an unknown option.
TEST_P(PlayerUsageTest, ExitsWithStatusTwoAndTheUsage) {
    // Each rejected command line must give status 2, print nothing on standard output, and print
    // exactly two lines on standard error: the reason and the full usage.
    const ProgramRun run = RunPlayerProgram(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        std::string(GetParam().firstLine) +
            "\nUsage: quillmere [--dialog N] [--watch] [--help] [--version] [--choose] [STORY]\n");
}

// The last row shows that a second positional argument takes the same path as an unknown option:
// status 2, a reason line, then the usage line.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerUsageTest,
    testing::Values(
        UsageCase{"Style", {"-style", "fusion"}, "quillmere: unknown option -style"},
        UsageCase{"Geometry", {"-geometry", "640x480+0+0"}, "quillmere: unknown option -geometry"},
        UsageCase{"Platform", {"-platform", "offscreen"}, "quillmere: unknown option -platform"},
        UsageCase{"Reverse", {"-reverse"}, "quillmere: unknown option -reverse"},
        UsageCase{"WindowGeometry",
                  {"-qwindowgeometry", "640x480"},
                  "quillmere: unknown option -qwindowgeometry"},
        UsageCase{"TwoStories", {"a", "b"}, "quillmere: more than one story: a and b"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// One temporary folder serves three cases: a path that does not exist, a folder without game.ini,
// and a plain file inside it. Each case must give status 2 and exactly one line on standard error.
TEST(PlayerProcessTest, AStoryThatIsNoStoryIsOneLineWithoutAWindow) {
    TempFolder folder;
    folder.Write("notes.txt", "");
    const std::string path = folder.Path().string();

    const ProgramRun missing = RunPlayerProgram({QString::fromStdString(path + "/missing")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quillmere: " + path + "/missing: No such file or directory\n");

    const ProgramRun empty = RunPlayerProgram({QString::fromStdString(path)});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "quillmere: " + path + ": no game.ini in this folder\n");

    const ProgramRun other = RunPlayerProgram({QString::fromStdString(path + "/notes.txt")});
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, "quillmere: " + path + "/notes.txt: not a story folder or its game.ini\n");
}

// The story has only dialog 0, so "1" is past its end, while "-1" and "one" fail as numbers. Each
// value is paired with the one line the player must print for it.
TEST(PlayerProcessTest, ADialogTheStoryLacksIsOneLineWithoutAWindow) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=only\n");
    const QString story = QString::fromStdString(folder.Path().string());
    for (const auto& [value, line] :
         {std::pair{"1", "dialog 1 is not in the story: " + folder.Path().string() +
                             "/game.ini has dialogs 0 to 0"},
          std::pair{"-1", std::string("--dialog needs a dialog number from 0 up, not -1")},
          std::pair{"one", std::string("--dialog needs a dialog number from 0 up, not one")}}) {
        // The story path comes after the option, so this also checks that --dialog takes exactly
        // the next argument as its value.
        const ProgramRun run = RunPlayerProgram({"--dialog", value, story});
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_EQ(run.err, "quillmere: " + line + "\n");
    }
}

}  // namespace
