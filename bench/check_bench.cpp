// The authors' checker against the player's own work, alternating in one run,
// each measurement in a fresh child process:
//   check  CheckStory on a 100,000-dialog story that names no media, against
//          LoadStory of the same file (goal: at most 1.5 times);
//   map    the SVG story map of branching stories of 1,000 and 10,000 dialogs
//          (goals: 3 s and 30 s), against the dot program's default layout of
//          the same graph (its DOT text as quillmere-check writes it);
//   html   the HTML story map of a branching story of 10,000 dialogs (goal:
//          written in at most 30 s); the page's search in a browser is
//          measured by the bench's html_map_browser.py run.
// Prints figures; never fails on a timing. With --check-only it measures the
// check against the load alone, in as many rounds as given (default 15).
// "--write-story FOLDER" writes the check's story there, and "--load FOLDER"
// and "--check FOLDER" run the load or the check of it once in this process,
// for a profiler.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "branching_story.h"
#include "check/report.h"
#include "check/story_check.h"
#include "check/story_map.h"
#include "story/ascii_case.h"
#include "story/story_loader.h"
#include "story_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wall seconds of work run in a child process, or nothing when it failed or
// ran past the limit.
std::optional<double> TimedInChild(const std::function<void()>& work, double limitSeconds) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > limitSeconds) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        usleep(2000);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional<double>(seconds)
                                                         : std::nullopt;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The generated story with its media keys taken out.
void WriteStoryWithoutMedia(std::int64_t dialogs, const fs::path& folder) {
    const fs::path generated = folder / "generated.ini";
    GenerateStory(dialogs, generated.string());
    std::ifstream in(generated, std::ios::binary);
    std::ofstream out(folder / kStoryFileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::string key = LowerAscii(line.substr(0, line.find('=')));
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        if (key != "image" && key != "music" && key != "video") {
            out << line << '\n';
        }
    }
    fs::remove(generated);
}

constexpr std::int64_t kDialogs = 100000;

void LoadOnly(const fs::path& folder) {
    LoadStory((folder / kStoryFileName).string());
}

// The report goes where quillmere-check sends it, to a stream on a file, here
// /dev/null: kept in memory, its 12 MB would cost the check page faults that
// the tool never pays.
void CheckOnly(const fs::path& folder) {
    const StoryCheck result = CheckStory(folder.string(), {});
    std::ofstream text("/dev/null", std::ios::binary);
    WriteTextReport(result.findings, "game.ini", text);
}

void CheckAgainstLoad(const fs::path& root, int rounds) {
    const fs::path folder = root / "check";
    fs::create_directories(folder);
    WriteStoryWithoutMedia(kDialogs, folder);
    std::vector<double> load, check;
    for (int round = 0; round < rounds; ++round) {
        if (auto s = TimedInChild([&] { LoadOnly(folder); }, 120)) {
            load.push_back(*s);
        }
        if (auto s = TimedInChild([&] { CheckOnly(folder); }, 120)) {
            check.push_back(*s);
        }
    }
    if (load.empty() || check.empty()) {
        std::printf("check: a run failed\n");
        return;
    }
    std::printf(
        "check, %lld dialogs without media, its report to /dev/null (medians of %zu "
        "alternating runs)\n",
        static_cast<long long>(kDialogs), load.size());
    std::printf("  player's load  %7.0f ms\n", Median(load) * 1000);
    const double ratio = Median(check) / Median(load);
    std::printf(
        "  check          %7.0f ms   %.2f x the load (goal: at most 1.5 x: %s; then 1.3 x: %s)\n",
        Median(check) * 1000, ratio, ratio <= 1.5 ? "met" : "missed",
        ratio <= 1.3 ? "met" : "missed");
}

void MapAgainstDot(const fs::path& root, std::int64_t dialogs, int rounds, double goalSeconds,
                   double dotLimitSeconds) {
    const fs::path folder = root / ("map" + std::to_string(dialogs));
    fs::create_directories(folder);
    WriteBranchingStory(dialogs, (folder / kStoryFileName).string());
    const StoryCheck check = CheckStory(folder.string(), {});
    const std::string dot = (folder / "map.dot").string();
    WriteStoryMap(check, dot);
    const std::string command =
        "dot -Tsvg " + dot + " -o " + (folder / "dot.svg").string() + " 2>/dev/null";
    std::vector<double> ours, peer;
    bool peerTimedOut = false;
    for (int round = 0; round < rounds; ++round) {
        if (auto s = TimedInChild([&] { WriteStoryMap(check, (folder / "map.svg").string()); },
                                  goalSeconds * 10)) {
            ours.push_back(*s);
        }
        if (auto s = TimedInChild(
                [&] {
                    if (std::system(command.c_str()) != 0) {
                        throw std::runtime_error("dot failed");
                    }
                },
                dotLimitSeconds)) {
            peer.push_back(*s);
        } else {
            peerTimedOut = true;
        }
    }
    std::printf("map, %lld dialogs of one to three answers, 3%% back\n",
                static_cast<long long>(dialogs));
    if (ours.empty()) {
        std::printf("  quillmere-check  failed or over %.0f s\n", goalSeconds * 10);
    } else {
        std::printf("  quillmere-check  %6.2f s   (goal: at most %.0f s: %s)\n", Median(ours),
                    goalSeconds, Median(ours) <= goalSeconds ? "met" : "missed");
    }
    if (peer.empty() || peerTimedOut) {
        std::printf("  dot default      over %.0f s (stopped)\n", dotLimitSeconds);
    } else {
        std::printf("  dot default      %6.2f s\n", Median(peer));
    }
}

void HtmlMap(const fs::path& root, std::int64_t dialogs, double goalSeconds) {
    const fs::path folder = root / ("html" + std::to_string(dialogs));
    fs::create_directories(folder);
    WriteBranchingStory(dialogs, (folder / kStoryFileName).string());
    const StoryCheck check = CheckStory(folder.string(), {});
    const std::optional<double> seconds = TimedInChild(
        [&] { WriteStoryMap(check, (folder / "map.html").string()); }, goalSeconds * 4);
    std::printf("html map, %lld dialogs of one to three answers, 3%% back\n",
                static_cast<long long>(dialogs));
    if (seconds) {
        std::printf("  quillmere-check  %6.2f s   (goal: at most %.0f s), %.1f MB\n", *seconds,
                    goalSeconds, static_cast<double>(fs::file_size(folder / "map.html")) / 1e6);
    } else {
        std::printf("  quillmere-check  failed or over %.0f s\n", goalSeconds * 4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        const std::string mode = argv[1];
        const fs::path folder = argv[2];
        if (mode == "--write-story") {
            WriteStoryWithoutMedia(kDialogs, folder);
            return 0;
        }
        if (mode == "--load" || mode == "--check") {
            mode == "--load" ? LoadOnly(folder) : CheckOnly(folder);
            return 0;
        }
    }
    const bool checkOnly = argc >= 2 && std::string(argv[1]) == "--check-only";
    // Both take a few hundred milliseconds, and single runs on a shared machine
    // vary by half: the median of fifteen holds steady where seven did not.
    const int rounds = checkOnly && argc >= 3 ? std::max(1, std::atoi(argv[2])) : 15;
    // Each figure shows as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path root =
        fs::temp_directory_path() / ("quillmere-check-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    int status = 0;
    try {
        CheckAgainstLoad(root, rounds);
        if (checkOnly) {
            fs::remove_all(root);
            return 0;
        }
        MapAgainstDot(root, 1000, 3, 3, 60);
        MapAgainstDot(root, 10000, 1, 30, 120);
        HtmlMap(root, 10000, 30);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "check_bench: %s\n", error.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
