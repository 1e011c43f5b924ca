// Renumbering and comparing against the player's own load, alternating in
// one run, each measurement in a fresh child process:
//   renumber  quillmere-check --renumber of a 100,000-dialog story whose
//             sections stand in reverse order (every dialog but the first and
//             the middle one moves, every direction is rewritten), the story
//             written to a file; goal: at most 2 times the load;
//   against   quillmere-check --against of that story and its renumbering,
//             the report written to a file; goal: at most 3 times one load.
// Prints figures; never fails on a timing.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "check/edit/dialog_renumbering.h"
#include "check/edit/renumber_command.h"
#include "check/edit/story_changes.h"
#include "check/report.h"
#include "child_process/child_process.h"
#include "median.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "story_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kDialogs = 100000;

struct Sample {
    double ms = 0;
    // User and system time: less disturbed than wall time when other work
    // shares the processors.
    double cpuMs = 0;
};

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The time work takes in a fresh child, or nothing when it failed.
std::optional<Sample> TimedInChild(const std::function<void()>& work) {
    const ChildOutcome outcome = RunInChild([&] {
        const double cpuStart = CpuMs();
        const Clock::time_point start = Clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return std::to_string(ms) + " " + std::to_string(CpuMs() - cpuStart);
    });
    if (!outcome.ExitedWithZero() || outcome.report.empty()) {
        return std::nullopt;
    }
    Sample sample;
    std::istringstream(outcome.report) >> sample.ms >> sample.cpuMs;
    return sample;
}

struct Samples {
    std::vector<double> ms;
    std::vector<double> cpuMs;

    void Add(const std::optional<Sample>& sample) {
        if (sample) {
            ms.push_back(sample->ms);
            cpuMs.push_back(sample->cpuMs);
        }
    }
};

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The generated story with its sections numbered backwards after dialog 0,
// made by the renumbering itself.
void WriteReversedStory(const fs::path& folder) {
    const fs::path generated = folder / "generated.ini";
    GenerateStory(kDialogs, generated.string());
    DialogMapping backwards;
    for (std::int32_t k = 1; k < kDialogs; ++k) {
        backwards.emplace(k, kDialogs - k);
    }
    const DialogRenumbering reversed =
        RenumberDialogs(ReadIniFileBytes(generated.string()), backwards);
    if (reversed.Refused()) {
        throw std::runtime_error("the generated story cannot be renumbered");
    }
    WriteFile(folder / kStoryFileName, *reversed.bytes);
    fs::remove(generated);
}

void Report(const char* what, const Samples& ours, const Samples& load, double goal) {
    if (ours.ms.empty() || load.ms.empty()) {
        std::printf("  %-10s a run failed\n", what);
        return;
    }
    std::printf(
        "  %-10s %7.0f ms  %.2f x the load   CPU %7.0f ms  %.2f x   (goal: at most %.0f x)\n", what,
        Median(ours.ms), Median(ours.ms) / Median(load.ms), Median(ours.cpuMs),
        Median(ours.cpuMs) / Median(load.cpuMs), goal);
}

}  // namespace

int main(int argc, char** argv) {
    // The number of rounds; 7 unless given.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path root =
        fs::temp_directory_path() / ("quillmere-renumber-bench-" + std::to_string(getpid()));
    const fs::path folder = root / "story";
    const fs::path renumbered = root / "renumbered";
    fs::create_directories(folder);
    fs::create_directories(renumbered);
    int status = 0;
    try {
        WriteReversedStory(folder);
        const std::string story = (folder / kStoryFileName).string();
        {
            std::ofstream out(renumbered / kStoryFileName, std::ios::binary);
            std::ostringstream ignored;
            RunRenumber(folder.string(), kStoryFileName, {}, out, ignored);
        }
        Samples load, renumber, against;
        for (int round = 0; round < rounds; ++round) {
            load.Add(TimedInChild([&] { LoadStory(story); }));
            renumber.Add(TimedInChild([&] {
                std::ofstream out(root / "out.ini", std::ios::binary | std::ios::trunc);
                std::ostringstream err;
                if (RunRenumber(folder.string(), kStoryFileName, {}, out, err) != 0) {
                    throw std::runtime_error(err.str());
                }
            }));
            against.Add(TimedInChild([&] {
                const StoryChanges changes =
                    CompareStories(story, (renumbered / kStoryFileName).string());
                std::ofstream out(root / "report.txt", std::ios::trunc);
                WriteTextReport(changes.findings, kStoryFileName, out);
                if (!changes.findings.empty()) {
                    throw std::runtime_error("a renumbering shows as a change");
                }
            }));
        }
        std::printf(
            "renumber and against, %d dialogs (medians of %d alternating runs, each in a "
            "fresh process)\n",
            kDialogs, rounds);
        std::printf("  %-10s %7.0f ms                    CPU %7.0f ms\n", "load", Median(load.ms),
                    Median(load.cpuMs));
        Report("renumber", renumber, load, 2);
        Report("against", against, load, 3);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "renumber_bench: %s\n", error.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
