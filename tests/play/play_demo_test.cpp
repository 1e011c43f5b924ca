/*
 * Plays each .txt script in the demo's scripts folder and compares the whole transcript with its
 * golden file. Each script also runs a second time in expect mode against the same golden file,
 * where a match must give status 0 and no output. The demo is copied once per suite into a
 * temporary folder that all rows share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "play/play_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(DEMO_FOLDER) / "scripts";
// DEMO_FOLDER comes from the build; the golden folder is two levels above it, under
// tests/play/golden.
const fs::path kGolden = fs::path(DEMO_FOLDER) / ".." / ".." / "tests" / "play" / "golden";

// The stems are sorted so that the rows come in a stable order; an empty folder gives no rows.
std::vector<std::string> DemoScripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kScripts)) {
        if (entry.path().extension() == ".txt") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each of the demo's scripts against its golden transcript, the whole text
// pane after every command. QUILLMERE_UPDATE_GOLDEN=1 writes the golden
// files anew; read the difference before committing it.
class DemoScriptTest : public testing::TestWithParam<std::string> {
  protected:
    static void SetUpTestSuite() {
        demo = std::make_unique<TempFolder>();
        MakeDemoCopy(*demo);
    }
    static void TearDownTestSuite() { demo.reset(); }

    static std::unique_ptr<TempFolder> demo;
};

std::unique_ptr<TempFolder> DemoScriptTest::demo;

TEST_P(DemoScriptTest, TranscriptIsTheGoldenOne) {
    const fs::path script = kScripts / (GetParam() + ".txt");
    const fs::path golden = kGolden / (GetParam() + ".transcript");
    const PlayResult played = Play(demo->Path(), ScriptOptions(script));
    ASSERT_EQ(played.status, 0) << played.err;
    if (std::getenv("QUILLMERE_UPDATE_GOLDEN") != nullptr) {
        // In update mode the golden file is written first, so the comparison below passes.
        std::ofstream(golden, std::ios::binary) << played.out;
    }
    EXPECT_EQ(played.out, FileBytes(golden));

    PlaythroughOptions expecting = ScriptOptions(script);
    expecting.expectFile = golden.string();
    // The second run checks that expect mode agrees with the comparison above.
    const PlayResult compared = Play(demo->Path(), expecting);
    EXPECT_EQ(compared.status, 0);
    EXPECT_EQ(compared.out, "");
}

INSTANTIATE_TEST_SUITE_P(DemoScripts, DemoScriptTest, testing::ValuesIn(DemoScripts()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
