// How long the player's music calls take on the caller's thread, with the
// real music program under SDL's dummy driver: rounds of new music in each
// format and of music files that crash the program, hang it or are refused,
// each followed by a pause and a resume as around a video. Prints the
// slowest and the median of each call, and how long after a crash the next
// music was audible. Prints figures; never fails on a timing.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "median.h"
#include "platform/child_music_device.h"
#include "support/music_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace music_fixtures;
namespace fs = std::filesystem;

constexpr int kRounds = 20;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    // The program inherits the driver: real time, and no sound card needed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string made = (fs::temp_directory_path() / "music-calls-XXXXXX").string();
    if (mkdtemp(made.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = made;
    if (!MakeTunes(folder)) {
        std::fputs("ffmpeg could not make the tunes\n", stderr);
        return 1;
    }
    const std::string none = (folder / "none.wav").string();
    const std::string loops = (folder / "loops.wav").string();
    const fs::path huge = folder / "huge.mid";
    WriteFile(none, WavOfNoChannels());
    WriteFile(loops, WavOfEndlessLoops());
    WriteSparse(huge, Midi());

    // Each tune after a hostile file: the tunes after a crash start a fresh
    // program.
    const std::vector<std::string> hostile = {none, loops, huge.string()};
    std::vector<std::string> pieces;
    for (const std::string& format : Formats()) {
        pieces.push_back((folder / ("tune." + format)).string());
        pieces.push_back(hostile[pieces.size() / 2 % hostile.size()]);
    }

    int reports = 0;
    ChildMusicDevice device(MUSIC_PROGRAM, [&reports](const std::string&) { ++reports; });
    std::map<std::string, std::vector<double>> calls;
    std::vector<double> afterCrash;
    std::vector<double> afterMusic;
    const auto timed = [&calls](const char* name, const std::function<void()>& call) {
        const Clock::time_point start = Clock::now();
        call();
        calls[name].push_back(MillisecondsSince(start));
    };
    bool crashed = false;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& piece : pieces) {
            // What the music channel does for new music, then a video's pause.
            timed("Stop", [&] { device.Stop(); });
            timed("Close", [&] { device.Close(); });
            const Clock::time_point opened = Clock::now();
            timed("Open", [&] { device.Open(piece); });
            timed("Play", [&] { device.Play(); });
            timed("Pause", [&] { device.Pause(); });
            timed("Resume", [&] { device.Resume(); });
            if (device.Audible(std::chrono::seconds(10)) == true) {
                (crashed ? afterCrash : afterMusic).push_back(MillisecondsSince(opened));
            }
            crashed = piece == none || piece == loops;
        }
    }
    std::printf(
        "music calls on the caller's thread, real music program, %d rounds of %zu "
        "pieces (7 formats, each followed by a crashing WAV or a 2 GB MIDI)\n",
        kRounds, pieces.size());
    double slowest = 0;
    for (const auto& [name, times] : calls) {
        const double most = *std::max_element(times.begin(), times.end());
        slowest = std::max(slowest, most);
        std::printf("  %-7s median %.3f ms, slowest %.3f ms\n", name.c_str(), Median(times), most);
    }
    std::printf("  slowest call of all: %.3f ms (goal: far under the 1 s the window may take)\n",
                slowest);
    std::printf(
        "  new music audible after its open: median %.1f ms after music, %.1f ms "
        "after a crash (a fresh program)\n",
        Median(afterMusic), Median(afterCrash));
    std::printf("  lines reported: %d\n", reports);
    fs::remove_all(folder);
    return 0;
}
