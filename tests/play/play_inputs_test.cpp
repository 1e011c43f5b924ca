/*
 * Checks that the script, the expected transcript and the start save of a playthrough are each
 * refused with status 2 unless they are a regular file under the size limit. The parameterized
 * test crosses the three inputs with five kinds of bad entry. It builds that entry in a temporary
 * story folder and passes it through only the option under test, while the other inputs stay
 * valid. It then expects no transcript and exactly one error line that names the entry and the
 * reason.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play/play_support.h"
#include "story/ini_document.h"

namespace fs = std::filesystem;

namespace {

// Scripts, expected transcripts and save files may come with a stranger's
// story: only a regular file within the story file's size limit is read, and
// nothing waits on a pipe or reads a device without end.
enum class Input { Script, Expected, Save };
enum class Entry { LinkToDevZero, Fifo, Folder, OverTheSizeLimit, Missing };

struct InputCase {
    std::string name;
    Input input;
    Entry entry;
    std::string reason;
};

// Builds 15 cases, three inputs times five entries, each named by joining the two names, as
// "ScriptFifo", so every gtest test name is unique.
std::vector<InputCase> InputCases() {
    const std::vector<std::pair<std::string, Input>> inputs = {
        {"Script", Input::Script}, {"Expected", Input::Expected}, {"Save", Input::Save}};
    const std::vector<std::tuple<std::string, Entry, std::string>> entries = {
        {"LinkToDevZero", Entry::LinkToDevZero, "not a regular file"},
        {"Fifo", Entry::Fifo, "not a regular file"},
        {"Folder", Entry::Folder, "Is a directory"},
        {"OverTheSizeLimit", Entry::OverTheSizeLimit, "File too large"},
        {"Missing", Entry::Missing, "No such file or directory"}};
    std::vector<InputCase> cases;
    for (const auto& [inputName, input] : inputs) {
        for (const auto& [entryName, entry, reason] : entries) {
            cases.push_back({inputName + entryName, input, entry, reason});
        }
    }
    return cases;
}

class PlayInputTest : public testing::TestWithParam<InputCase> {};

TEST_P(PlayInputTest, OnlyARegularFileWithinTheLimitIsRead) {
    const InputCase& c = GetParam();
    TempFolder story;
    story.Write("game.ini", "[dialog0]\nmessage=a\n");
    const fs::path script = story.Write("s.txt", "restart\n");
    // The bad entry always has this one name, so the expected error line can be built from this
    // path alone.
    const fs::path entry = story.Path() / "entry";
    switch (c.entry) {
        case Entry::LinkToDevZero:
            fs::create_symlink("/dev/zero", entry);
            break;
        case Entry::Fifo:
            ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
            break;
        case Entry::Folder:
            fs::create_directory(entry);
            break;
        case Entry::OverTheSizeLimit:
            story.Write("entry", "");
            // A file of exactly kIniSizeLimit bytes is expected to be refused, so that size
            // already counts as over the limit.
            fs::resize_file(entry, kIniSizeLimit);
            break;
        case Entry::Missing:
            break;
    }
    // The script is the entry only in the Script cases; otherwise a readable script is given, so
    // the expected transcript or save file is the only input that fails.
    PlaythroughOptions options = ScriptOptions(c.input == Input::Script ? entry : script);
    if (c.input == Input::Expected) {
        options.expectFile = entry.string();
    } else if (c.input == Input::Save) {
        options.saveFile = entry.string();
    }

    alarm(60);  // an input that is waited on ends the test here
    const PlayResult played = Play(story.Path(), options);
    // Cancelling the alarm keeps it from firing later in the same test process.
    alarm(0);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.out, "");
    EXPECT_EQ(played.err, "quillmere-check: " + entry.string() + ": " + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Entries, PlayInputTest, testing::ValuesIn(InputCases()),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return info.param.name;
                         });

// Unlike the link to /dev/zero, a symbolic link that ends at a regular file is read, so an entry
// is judged by what its link leads to.
TEST(PlayInputTest, ALinkToARegularFileIsRead) {
    TempFolder story;
    story.Write("game.ini", "[dialog0]\nmessage=a\n");
    fs::create_symlink(story.Write("scripts/s.txt", "restart\n"), story.Path() / "s.txt");
    const PlayResult played = Play(story.Path(), ScriptOptions(story.Path() / "s.txt"));
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out, "> (start)\na\n\n\n\n\n\n> restart\na\n\n\n\n\n\n");
}

// Giving "-" as both script and expected transcript would need standard input twice, so the run is
// expected to stop with status 2.
TEST(PlayInputTest, StandardInputIsNamedOnlyOnce) {
    TempFolder story;
    story.Write("game.ini", "[dialog0]\nmessage=a\n");
    PlaythroughOptions options = ScriptOptions("-");
    options.expectFile = "-";
    const PlayResult played = Play(story.Path(), options);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.err, "quillmere-check: standard input (-) is named more than once\n");
}

}  // namespace
