/*
 * Tests the player's command line at two levels. ParsePlayerArguments turns an argument list into
 * a PlayerArguments or throws UsageError. ApplyPlayerCommandLine takes argc and argv like main,
 * writes help, version and errors to the given streams, and returns an exit status only when the
 * program should stop. Table-driven suites cover options, the "--" separator, rejected Qt-style
 * options and the --dialog number's accepted range. The fixture tests check that a story argument
 * changes the working directory into the story's folder, that failures leave it unchanged, and
 * that --dialog reads the story early and hands it over through PlayerStart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/option_documents.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Expected result of parsing one argument list; a non-null error means parsing must throw exactly
// that message.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    bool help;
    bool version;
    const char* story;  // nullptr: none
    const char* error;  // nullptr: parses
};

// Lets gtest print a row by its name.
void PrintTo(const ArgumentsCase& row, std::ostream* out) {
    *out << row.name;
}

class ParsePlayerArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParsePlayerArgumentsTest, ReadsTheArguments) {
    const ArgumentsCase& row = GetParam();
    // FAIL inside the try reports a list that should have been refused but parsed.
    if (row.error != nullptr) {
        try {
            ParsePlayerArguments(row.arguments);
            FAIL() << "no usage error";
        } catch (const UsageError& error) {
            EXPECT_STREQ(error.what(), row.error);
        }
        return;
    }
    const PlayerArguments parsed = ParsePlayerArguments(row.arguments);
    EXPECT_EQ(parsed.help, row.help);
    EXPECT_EQ(parsed.version, row.version);
    // Both sides are mapped to "(none)" so that a missing story and an expected null compare as
    // equal strings.
    EXPECT_EQ(parsed.story.value_or("(none)"), row.story == nullptr ? "(none)" : row.story);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParsePlayerArgumentsTest,
    testing::Values(
        ArgumentsCase{"Nothing", {}, false, false, nullptr, nullptr},
        ArgumentsCase{"Story", {"my story"}, false, false, "my story", nullptr},
        ArgumentsCase{"Help", {"--help"}, true, false, nullptr, nullptr},
        ArgumentsCase{"Version", {"--version"}, false, true, nullptr, nullptr},
        ArgumentsCase{"StoryAfterDashes", {"--", "-story"}, false, false, "-story", nullptr},
        ArgumentsCase{"HelpAfterDashesIsAStory", {"--", "--help"}, false, false, "--help", nullptr},
        ArgumentsCase{
            "QtStyle", {"-style", "fusion"}, false, false, nullptr, "unknown option -style"},
        ArgumentsCase{"QtGeometry",
                      {"-geometry", "640x480"},
                      false,
                      false,
                      nullptr,
                      "unknown option -geometry"},
        ArgumentsCase{"QtPlatform",
                      {"-platform", "offscreen"},
                      false,
                      false,
                      nullptr,
                      "unknown option -platform"},
        ArgumentsCase{"QtReverse", {"-reverse"}, false, false, nullptr, "unknown option -reverse"},
        ArgumentsCase{"QtWindowGeometry",
                      {"-qwindowgeometry", "640x480"},
                      false,
                      false,
                      nullptr,
                      "unknown option -qwindowgeometry"},
        ArgumentsCase{"UnknownLongOption",
                      {"story", "--full-screen"},
                      false,
                      false,
                      nullptr,
                      "unknown option --full-screen"},
        ArgumentsCase{"LoneDash", {"-"}, false, false, nullptr, "unknown option -"},
        ArgumentsCase{"TwoStories",
                      {"one", "two"},
                      false,
                      false,
                      nullptr,
                      "more than one story: one and two"},
        ArgumentsCase{"ErrorBeforeHelp",
                      {"--help", "-style"},
                      false,
                      false,
                      nullptr,
                      "unknown option -style"}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

// OptionsNotIn returns the options of PlayerOptionSpecs that the given document does not name.
// Both the manual page and the README must name every option, and SOURCE_FOLDER gives their
// location in the source tree.
TEST(PlayerOptionsTest, TheManualAndTheReadmeNameEveryOption) {
    for (const char* document : {"/packaging/quillmere.6", "/README.md"}) {
        EXPECT_EQ(OptionsNotIn(PlayerOptionSpecs(), SOURCE_FOLDER + std::string(document)),
                  std::vector<std::string>{})
            << document;
    }
}

// Expected --dialog result for one argument list; dialog is -1 when no number is expected.
struct DialogOptionCase {
    const char* name;
    std::vector<std::string> arguments;
    std::int32_t dialog;  // -1: none
    const char* error;    // nullptr: parses
};

void PrintTo(const DialogOptionCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogOptionTest : public testing::TestWithParam<DialogOptionCase> {};

// One body handles both outcomes. A row with an error that parses fails the first check; a row
// without one that throws fails the ASSERT_NE and shows the message.
TEST_P(DialogOptionTest, ReadsTheDialogNumber) {
    const DialogOptionCase& row = GetParam();
    try {
        const PlayerArguments parsed = ParsePlayerArguments(row.arguments);
        EXPECT_EQ(row.error, nullptr) << "parsed";
        EXPECT_EQ(parsed.dialog.value_or(-1), row.dialog);
    } catch (const UsageError& error) {
        ASSERT_NE(row.error, nullptr) << error.what();
        EXPECT_STREQ(error.what(), row.error);
    }
}

// The number must be plain decimal digits that fit int32. 2147483648 is one past the largest int32
// and is refused, as are a sign, a leading space (hence the two spaces in that message) and an
// empty value. When --dialog repeats, the last value wins.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogOptionTest,
    testing::Values(
        DialogOptionCase{"Separate", {"--dialog", "12", "story"}, 12, nullptr},
        DialogOptionCase{"Joined", {"--dialog=0"}, 0, nullptr},
        DialogOptionCase{"LastOneCounts", {"--dialog=3", "--dialog", "4"}, 4, nullptr},
        DialogOptionCase{
            "Negative", {"--dialog", "-1"}, -1, "--dialog needs a dialog number from 0 up, not -1"},
        DialogOptionCase{
            "Word", {"--dialog=five"}, -1, "--dialog needs a dialog number from 0 up, not five"},
        DialogOptionCase{
            "Plus", {"--dialog", "+5"}, -1, "--dialog needs a dialog number from 0 up, not +5"},
        DialogOptionCase{
            "Blank", {"--dialog", " 5"}, -1, "--dialog needs a dialog number from 0 up, not  5"},
        DialogOptionCase{"TooLarge",
                         {"--dialog", "2147483648"},
                         -1,
                         "--dialog needs a dialog number from 0 up, not 2147483648"},
        DialogOptionCase{
            "Empty", {"--dialog="}, -1, "--dialog needs a dialog number from 0 up, not "},
        DialogOptionCase{"Missing", {"--dialog"}, -1, "--dialog needs a value"}),
    [](const testing::TestParamInfo<DialogOptionCase>& info) { return info.param.name; });

// Result of one ApplyPlayerCommandLine call; an empty status means the program goes on to open the
// window.
struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Prepends the program name as argv[0]. The argv pointers point into the by-value copy of the
// arguments, which lives until the call returns. The null entry ends argv as main would receive it
// and is not counted in argc.
Outcome Apply(std::vector<std::string> arguments, PlayerStart* start = nullptr) {
    arguments.insert(arguments.begin(), "quillmere");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> status =
        ApplyPlayerCommandLine(static_cast<int>(arguments.size()), argv.data(), out, err, start);
    return {status, out.str(), err.str()};
}

// --choose is a plain flag and may come with or without a story.
TEST(PlayerChooseOptionTest, TheMenusOptionIsReadAndNeedsNoStory) {
    EXPECT_TRUE(ParsePlayerArguments({"--choose"}).choose);
    EXPECT_FALSE(ParsePlayerArguments({}).choose);
    const PlayerArguments both = ParsePlayerArguments({"--choose", "my story"});
    EXPECT_TRUE(both.choose);
    EXPECT_EQ(both.story.value_or("(none)"), "my story");
}

// The working directory each test starts from, restored when it ends.
class ApplyPlayerCommandLineTest : public testing::Test {
  protected:
    // Working in an unrelated folder lets each test tell whether Apply moved the working
    // directory. The story has two dialogs, 0 and 1.
    void SetUp() override {
        elsewhere.WorkIn();
        story.Write("game.ini", "[dialog0]\nmessage=hello\n[dialog1]\nmessage=bye\n");
    }

    TempFolder elsewhere;
    TempFolder story;
};

TEST_F(ApplyPlayerCommandLineTest, ChangesIntoTheStoryFolderBeforeAnythingElse) {
    const Outcome outcome = Apply({story.Path().string()});
    EXPECT_EQ(outcome.status, std::nullopt);
    EXPECT_EQ(outcome.out + outcome.err, "");
    // Compared with the canonical form, because the current path the process reports has any links
    // resolved.
    EXPECT_EQ(fs::current_path(), fs::canonical(story.Path()));
}

// A path to game.ini itself changes into the folder that holds it.
TEST_F(ApplyPlayerCommandLineTest, GameIniItselfChangesIntoItsFolder) {
    EXPECT_EQ(Apply({(story.Path() / "game.ini").string()}).status, std::nullopt);
    EXPECT_EQ(fs::current_path(), fs::canonical(story.Path()));
}

TEST_F(ApplyPlayerCommandLineTest, WithoutAStoryTheWorkingDirectoryStays) {
    EXPECT_EQ(Apply({}).status, std::nullopt);
    EXPECT_EQ(fs::current_path(), fs::canonical(elsewhere.Path()));
}

TEST_F(ApplyPlayerCommandLineTest, HelpAndVersionGoToStandardOutput) {
    const Outcome help = Apply({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind at position 0 tests that the help text starts with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: quillmere [STORY]\n", 0), 0U) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = Apply({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("quillmere [0-9]+(\\.[0-9]+)+\n")))
        << version.out;
    EXPECT_EQ(version.err, "");
}

TEST_F(ApplyPlayerCommandLineTest, AUsageErrorShowsTheUsageOnStandardError) {
    const Outcome outcome = Apply({"-platform", "offscreen"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // Error output is the program name, the message and then the full usage line, all on standard
    // error with status 2.
    EXPECT_EQ(outcome.err,
              "quillmere: unknown option -platform\n"
              "Usage: quillmere [--dialog N] [--watch] [--help] [--version] [--choose] [STORY]\n");
}

TEST_F(ApplyPlayerCommandLineTest, AStoryThatCannotBeOpenedIsOneLineAndTheDirectoryStays) {
    const std::string missing = (story.Path() / "missing").string();
    const Outcome outcome = Apply({missing});
    EXPECT_EQ(outcome.status, 2);
    // The reason comes from the system's message for the missing path, and the status is 2.
    EXPECT_EQ(outcome.err, "quillmere: " + missing + ": No such file or directory\n");
    EXPECT_EQ(fs::current_path(), fs::canonical(elsewhere.Path()));
}

TEST_F(ApplyPlayerCommandLineTest, DialogReadsTheStoryAndStartsThere) {
    PlayerStart start;
    // With --dialog, the command line reads the story itself to check the number, then passes the
    // dialogs, the number and the file's path on through start.
    const Outcome outcome = Apply({"--dialog", "1", story.Path().string()}, &start);
    EXPECT_EQ(outcome.status, std::nullopt) << outcome.err;
    ASSERT_TRUE(start.dialogs.has_value());
    EXPECT_EQ(start.dialogs->size(), 2U);
    EXPECT_EQ(start.dialog, 1);
    EXPECT_EQ(start.storyFile, story.Path().string() + "/game.ini");

    PlayerStart plain;
    EXPECT_EQ(Apply({story.Path().string()}, &plain).status, std::nullopt);
    // Without --dialog nothing is read here and the start dialog stays 0.
    EXPECT_FALSE(plain.dialogs.has_value()) << "the story is read once, by the window";
    EXPECT_EQ(plain.dialog, 0);
}

TEST_F(ApplyPlayerCommandLineTest, ADialogTheStoryLacksIsOneLineAndStatusTwo) {
    const std::string file = story.Path().string() + "/game.ini";
    Outcome outcome = Apply({"--dialog=2", story.Path().string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "quillmere: dialog 2 is not in the story: " + file + " has dialogs 0 to 1\n");

    outcome = Apply({"--dialog", "-2", story.Path().string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "quillmere: --dialog needs a dialog number from 0 up, not -2\n");

    // With no story argument, game.ini is looked for in the working directory, which here has
    // none.
    fs::current_path(elsewhere.Path());
    outcome = Apply({"--dialog", "0"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "quillmere: dialog 0 is not in the story: game.ini not found!\n");
}

}  // namespace
