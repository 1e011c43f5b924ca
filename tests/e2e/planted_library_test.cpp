#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "wav_writer.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the loader's trace shows it running the initialisers of the
// system's copy of the library, from /usr/lib or /lib.
bool InitialisesSystemCopy(const std::string& trace, const std::string& libraryName) {
    const std::string init = "calling init: ";
    for (std::size_t at = trace.find(init); at != std::string::npos;
         at = trace.find(init, at + 1)) {
        const std::size_t end = trace.find('\n', at);
        const std::string path = trace.substr(at + init.size(), end - at - init.size());
        const bool system = path.rfind("/usr/lib/", 0) == 0 || path.rfind("/lib/", 0) == 0;
        if (system && fs::path(path).filename() == libraryName) {
            return true;
        }
    }
    return false;
}

struct PlantedCase {
    const char* name;
    const char* program;
    QStringList arguments;
    const char* libraryName;
};

class PlantedLibraryTest : public testing::TestWithParam<PlantedCase> {};

// A story folder holding a file named like a library the program needs: the
// program, started in that folder, loads the real library and never the
// planted one. The loader's own trace (LD_DEBUG) shows when the real one has
// been loaded; by then the planted one would have run. (The player's music
// program loads SDL2_mixer; the loader's trace of each process goes to a file
// of its own.)
TEST_P(PlantedLibraryTest, ThePlantedCopyNeverRuns) {
    const PlantedCase& row = GetParam();
    TempFolder story;
    story.Write("game.ini", "[dialog0]\nmessage=hello\nmusic=tune.wav\n");
    story.Write("music/tune.wav", MonoWav(std::vector<std::int16_t>(22050, 0), 22050));
    story.Write(row.libraryName, ReadWhole(PLANTED_LIBRARY));
    const fs::path marker = story.Path() / "planted-library-ran";
    const fs::path trace = story.Path() / "loader.trace";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("LD_DEBUG", "files");
    environment.insert("LD_DEBUG_OUTPUT", QString::fromStdString(trace.string()));
    environment.insert("PLANTED_LIBRARY_MARKER", QString::fromStdString(marker.string()));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(story.Path().string()));
    program.start(row.program, row.arguments);
    ASSERT_TRUE(program.waitForStarted(10000));

    // LD_DEBUG_OUTPUT names one file per process: the name and its pid.
    bool loaded = false;
    for (int tries = 0; tries < 300 && !loaded; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const fs::directory_entry& entry : fs::directory_iterator(story.Path())) {
            if (entry.path().filename().string().rfind("loader.trace", 0) == 0 &&
                InitialisesSystemCopy(ReadWhole(entry.path()), row.libraryName)) {
                loaded = true;
            }
        }
        if (program.state() == QProcess::NotRunning) {
            break;
        }
    }
    program.kill();
    program.waitForFinished(10000);

    EXPECT_FALSE(fs::exists(marker)) << row.program << " ran the planted " << row.libraryName;
    EXPECT_TRUE(loaded) << row.program << " never loaded the real " << row.libraryName;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PlantedLibraryTest,
    testing::Values(
        // The player starts its music program at the first music, after it
        // has changed into the story folder.
        PlantedCase{"PlayerMusic", PLAYER_PROGRAM, {}, "libSDL2_mixer-2.0.so.0"},
        PlantedCase{"CheckerGraphviz", CHECK_PROGRAM, {"."}, "libgvc.so.6"}),
    [](const testing::TestParamInfo<PlantedCase>& info) { return info.param.name; });

}  // namespace
