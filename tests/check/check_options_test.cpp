/*
 * Checks how ParseCheckCommandLine turns an argument list into a CheckCommandLine: which options
 * set which fields, what a missing option leaves as its default, and which lists it refuses by
 * throwing. The playthrough options fill the nested play member. --stats, --plan, a bare
 * --coverage and --play are each a mode of their own, and each refuses the options that check a
 * story. A last test holds the option specs against the manual page and the authors' page.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "check/check_options.h"
#include "support/option_documents.h"

namespace {

// Options are given in both forms here: --map takes its value as the next argument, and --format
// joins it with '='. The one bare argument becomes the story. Without --play, play.scripts stays
// empty.
TEST(CheckOptionsTest, ReadsEveryOption) {
    const CheckCommandLine line = ParseCheckCommandLine(
        {"--format=json", "--werror", "--decode", "--map", "story.svg", "tale"});
    EXPECT_EQ(line.format, ReportFormat::Json);
    EXPECT_TRUE(line.werror);
    EXPECT_TRUE(line.decode);
    EXPECT_EQ(line.mapFile, "story.svg");
    EXPECT_EQ(line.story, "tale");
    EXPECT_TRUE(line.play.scripts.empty());
}

// --play may repeat and keeps its order, and "-" is kept as written. --coverage=cover.txt both
// turns coverage on and names its file.
TEST(CheckOptionsTest, FillsThePlaythroughOptions) {
    const CheckCommandLine line =
        ParseCheckCommandLine({"--play", "a.txt", "--play=-", "--expect", "a.golden",
                               "--save=old.ini", "--coverage=cover.txt", "game.ini"});
    EXPECT_EQ(line.play.scripts, (std::vector<std::string>{"a.txt", "-"}));
    EXPECT_EQ(line.play.expectFile, "a.golden");
    EXPECT_EQ(line.play.saveFile, "old.ini");
    EXPECT_TRUE(line.play.coverage);
    EXPECT_EQ(line.play.coverageFile, "cover.txt");
    EXPECT_EQ(line.story, "game.ini");
    // With no --dialog the start dialog is 0. --dialog is read whether it comes before or after
    // --play.
    EXPECT_EQ(line.play.startDialog, 0);
    EXPECT_EQ(ParseCheckCommandLine({"--play", "a", "--dialog", "7"}).play.startDialog, 7);
    EXPECT_EQ(ParseCheckCommandLine({"--dialog=3", "--play", "a"}).play.startDialog, 3);
    // A bare --coverage sets the flag but leaves coverageFile unset, which is what EXPECT_FALSE
    // tests on the next line.
    EXPECT_TRUE(ParseCheckCommandLine({"--play", "a", "--coverage"}).play.coverage);
    EXPECT_FALSE(ParseCheckCommandLine({"--play", "a", "--coverage"}).play.coverageFile);
}

// Each list is refused on its own: an unknown option, an unknown format, a map named story.png,
// --map with no value, two stories, --expect or --dialog without --play, a negative or non-numeric
// dialog, and a single-dash option.
TEST(CheckOptionsTest, RefusesWhatItCannotDo) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--frobnicate"},
                                               {"--format=xml"},
                                               {"--map", "story.png"},
                                               {"--map"},
                                               {"one", "two"},
                                               {"--expect", "a.golden"},
                                               {"--dialog", "2"},
                                               {"--play", "a", "--dialog", "-2"},
                                               {"--play", "a", "--dialog=x"},
                                               {"-style", "fusion"}}) {
        // arguments[0] is streamed into the failure so that the failing row can be told apart.
        EXPECT_THROW(ParseCheckCommandLine(arguments), std::invalid_argument) << arguments[0];
    }
}

// The message names only the part of the option before any '='. So --format=json is reported as
// "--format does not go with --play".
TEST(CheckOptionsTest, PlayRefusesTheOptionsThatCheckAStory) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--map", "m.svg"}, {"--format=json"}, {"--werror"}, {"--decode"}}) {
        std::vector<std::string> line = {"--play", "a.txt"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        try {
            ParseCheckCommandLine(line);
            ADD_FAILURE() << arguments[0] << " was taken with --play";
        } catch (const UsageError& error) {
            // When there is no '=', find returns npos and substr keeps the whole argument.
            EXPECT_EQ(std::string(error.what()),
                      arguments[0].substr(0, arguments[0].find('=')) + " does not go with --play");
        }
    }
}

// --wpm is 200 when --stats is given without it. The refused rows are a zero, a word, an over-long
// number, --wpm without --stats, and --map or --play beside --stats.
TEST(CheckOptionsTest, StatsTakeAFormatAndAReadingSpeed) {
    const CheckCommandLine line = ParseCheckCommandLine({"--stats", "--format=json", "--wpm=150"});
    EXPECT_TRUE(line.stats);
    EXPECT_EQ(line.format, ReportFormat::Json);
    EXPECT_EQ(line.wordsPerMinute, 150);
    EXPECT_EQ(ParseCheckCommandLine({"--stats"}).wordsPerMinute, 200);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--stats", "--wpm", "0"},
                                               {"--stats", "--wpm", "fast"},
                                               {"--stats", "--wpm", "99999999999"},
                                               {"--wpm", "150"},
                                               {"--stats", "--map", "m.svg"},
                                               {"--stats", "--play", "a.txt"}}) {
        EXPECT_THROW(ParseCheckCommandLine(arguments), UsageError) << arguments.back();
    }
}

// --plan needs a folder and takes neither --werror, --play nor --stats. A bare --coverage is
// accepted alone but not beside --map.
TEST(CheckOptionsTest, PlanAndCoverageAloneAreModesOfTheirOwn) {
    EXPECT_EQ(ParseCheckCommandLine({"--plan", "plans", "tale"}).planFolder, "plans");
    EXPECT_TRUE(ParseCheckCommandLine({"--coverage"}).play.coverage);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--plan"},
                                               {"--plan", "p", "--werror"},
                                               {"--plan", "p", "--play", "a.txt"},
                                               {"--plan", "p", "--stats"},
                                               {"--coverage", "--map", "m.svg"}}) {
        EXPECT_THROW(ParseCheckCommandLine(arguments), UsageError) << arguments.back();
    }
}

// --map-around takes a dialog and, after a colon, a depth, which is 2 when left out. It is refused
// without --map, with a word, with an empty depth after the colon, or with a negative dialog.
TEST(CheckOptionsTest, MapAroundTakesADialogAndADepth) {
    const CheckCommandLine line = ParseCheckCommandLine({"--map", "m.svg", "--map-around", "412"});
    ASSERT_TRUE(line.mapAround);
    EXPECT_EQ(line.mapAround->dialog, 412);
    EXPECT_EQ(line.mapAround->depth, 2U);
    EXPECT_EQ(ParseCheckCommandLine({"--map", "m.svg", "--map-around=7:4"}).mapAround->depth, 4U);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--map-around", "7"},
                                               {"--map", "m.svg", "--map-around", "x"},
                                               {"--map", "m.svg", "--map-around", "7:"},
                                               {"--map", "m.svg", "--map-around", "-7"}}) {
        EXPECT_THROW(ParseCheckCommandLine(arguments), UsageError) << arguments.back();
    }
}

// OptionsNotIn gives the names of options the document never mentions, so an empty vector means
// every spec is named. SOURCE_FOLDER is the source tree root given to the build.
TEST(CheckOptionsTest, TheManualAndTheAuthorsPageNameEveryOption) {
    for (const char* document : {"/packaging/quillmere-check.1", "/docs/authors.md"}) {
        EXPECT_EQ(OptionsNotIn(CheckOptionSpecs(), SOURCE_FOLDER + std::string(document)),
                  std::vector<std::string>{})
            << document;
    }
}

// After "--", an argument that starts with dashes is taken as the story and not as an option.
TEST(CheckOptionsTest, TwoDashesEndTheOptions) {
    EXPECT_EQ(ParseCheckCommandLine({"--", "--odd-name"}).story, "--odd-name");
}

}  // namespace
