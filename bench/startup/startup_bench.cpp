// Start-up of the player against a bare Qt window, each run a fresh process
// spawned from the demo story's folder on the offscreen platform with SDL's
// dummy audio driver. The two programs run alternately; the table shows
// medians of the wall time from spawn to exit and of the marks the programs
// print on the way (see startup_marks.h), and of the processor time the
// window's thread had used by its first paint (gui-cpu). A second table runs
// the player with --phases to show what the first dialog's media cost.
//
//   startup_bench [--runs N] [--no-phases] [--demo FOLDER] [--also PROBE]
//
// --also runs a second build of startup_probe in the same rounds, as a row of
// its own, to compare two builds of the player in one run.
//
// Timings never fail the program; a child that fails does (exit code 1).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "median.h"

namespace {

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    // Milliseconds from the spawn to each mark the child printed, and as
    // "cpu:<mark>" the processor milliseconds its thread had used by then.
    std::map<std::string, double> marks;
};

using Runs = std::vector<Run>;

struct Options {
    int runs = 15;
    bool phases = true;
    std::string demo = DEMO_FOLDER;
    std::string also;
};

double Milliseconds(const timeval& time) {
    return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::map<std::string, double> ParseMarks(const std::string& output, std::int64_t spawnNs) {
    std::map<std::string, double> marks;
    std::istringstream lines(output);
    std::string word;
    std::string name;
    long long ns = 0;
    while (lines >> word) {
        if (word == "mark" && lines >> name >> ns) {
            marks[name] = double(ns - spawnNs) / 1e6;
        } else if (word == "cpu" && lines >> name >> ns) {
            marks["cpu:" + name] = double(ns) / 1e6;
        }
    }
    return marks;
}

std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

// Runs the program in the folder and returns its timings; nothing when it
// could not start or did not end with exit code 0. What the child writes
// goes to files, so that a full pipe never holds it up; its error output is
// shown only when it fails.
std::optional<Run> RunChild(const std::string& program, const std::vector<std::string>& args,
                            const std::string& folder) {
    std::FILE* output = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    if (output == nullptr || errors == nullptr) {
        std::perror("tmpfile");
        std::exit(1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    const std::int64_t spawnNs = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(output), STDOUT_FILENO);
        dup2(fileno(errors), STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) {
            std::perror(folder.c_str());
            _exit(126);
        }
        execv(program.c_str(), argv.data());
        std::perror(program.c_str());
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
    }
    int status = 0;
    rusage usage{};
    const pid_t waited = pid < 0 ? pid : wait4(pid, &status, 0, &usage);
    const std::int64_t endNs = NowNs();

    const std::string text = ReadAll(output);
    const std::string errorText = ReadAll(errors);
    std::fclose(output);
    std::fclose(errors);
    if (pid < 0 || waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s%s failed (%s %d) in %s\n", errorText.c_str(), program.c_str(),
                     WIFSIGNALED(status) ? "signal" : "exit code",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), folder.c_str());
        return std::nullopt;
    }
    Run run;
    run.wallMs = double(endNs - spawnNs) / 1e6;
    run.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    run.marks = ParseMarks(text, spawnNs);
    return run;
}

// The median time of mark "to" after mark "from" ("" is the spawn, "exit"
// the end of the process), negative when "to" came first; nothing when a run
// lacks a mark.
std::optional<double> MedianSpan(const Runs& runs, const std::string& from, const std::string& to) {
    std::vector<double> values;
    for (const Run& run : runs) {
        const auto at = [&run](const std::string& name) -> std::optional<double> {
            if (name.empty()) {
                return 0.0;
            }
            if (name == "exit") {
                return run.wallMs;
            }
            const auto found = run.marks.find(name);
            return found == run.marks.end() ? std::nullopt : std::optional(found->second);
        };
        const std::optional<double> start = at(from);
        const std::optional<double> end = at(to);
        if (!start || !end) {
            return std::nullopt;
        }
        values.push_back(*end - *start);
    }
    return Median(values);
}

// The same, -1 when a run lacks a mark.
double MedianBetween(const Runs& runs, const std::string& from, const std::string& to) {
    return MedianSpan(runs, from, to).value_or(-1);
}

double MedianCpu(const Runs& runs) {
    std::vector<double> values;
    for (const Run& run : runs) {
        values.push_back(run.cpuMs);
    }
    return Median(values);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-phases") {
            options.phases = false;
        } else if (arg == "--demo" && hasValue) {
            options.demo = argv[++i];
        } else if (arg == "--also" && hasValue) {
            options.also = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--no-phases] [--demo FOLDER] [--also PROBE]\n",
                         argv[0]);
            return false;
        }
    }
    return true;
}

void PrintStartupTable(const Runs& floor, const std::vector<std::pair<std::string, Runs>>& probes) {
    std::printf("%-14s %8s %8s %8s %8s %8s %8s %8s %8s\n", "program", "main", "shown", "painted",
                "music", "ended", "exit", "cpu", "gui-cpu");
    const auto row = [](const std::string& name, const Runs& runs) {
        char music[32] = "-";
        if (const std::optional<double> started = MedianSpan(runs, "", "music-playing")) {
            std::snprintf(music, sizeof music, "%.1f", *started);
        }
        std::printf("%-14s %8.1f %8.1f %8.1f %8s %8.1f %8.1f %8.1f %8.1f\n", name.c_str(),
                    MedianBetween(runs, "", "main"), MedianBetween(runs, "", "shown"),
                    MedianBetween(runs, "", "painted"), music, MedianBetween(runs, "", "ended"),
                    MedianBetween(runs, "", "exit"), MedianCpu(runs),
                    MedianBetween(runs, "", "cpu:painted"));
    };
    row("startup_floor", floor);
    for (const auto& [name, probe] : probes) {
        row(name, probe);
    }
    for (const auto& [name, probe] : probes) {
        std::printf("%s:\n", name.c_str());
        const double painted =
            MedianBetween(probe, "", "painted") / MedianBetween(floor, "", "painted");
        std::printf("  / floor, spawn to first paint: %.2f (goal at most 1.30: %s)\n", painted,
                    painted <= 1.30 ? "met" : "missed");
        if (const std::optional<double> music = MedianSpan(probe, "painted", "music-playing")) {
            std::printf(
                "  music playing after the first paint: %.1f ms, negative when before it "
                "(goal at most 50: %s)\n",
                *music, *music <= 50 ? "met" : "missed");
        }
        std::printf(
            "  / floor, the window thread's cpu time to the first paint: %.2f\n",
            MedianBetween(probe, "", "cpu:painted") / MedianBetween(floor, "", "cpu:painted"));
        const double ratio = MedianBetween(probe, "", "exit") / MedianBetween(floor, "", "exit");
        std::printf("  / floor, wall time to exit: %.2f; cpu time: %.2f\n", ratio,
                    MedianCpu(probe) / MedianCpu(floor));
    }
}

void PrintPhaseTable(const Runs& phases, const Runs& probe, const Runs& floor) {
    struct Step {
        const char* label;
        const char* from;
        const char* to;
    };
    const Step steps[] = {
        {"load the story", "main", "story-loaded"},
        {"open the audio device", "story-loaded", "audio-opened"},
        {"load and start the first music", "audio-opened", "music-started"},
        {"first picture, first decode", "music-started", "picture-decoded"},
        {"first picture, decoded again", "picture-decoded", "picture-decoded-again"},
        {"then RunPlayer to shown", "picture-decoded-again", "shown"},
        {"shown to painted", "shown", "painted"},
        {"painted to exit", "painted", "exit"},
    };
    for (const Step& step : steps) {
        std::printf("  %-34s %8.1f\n", step.label, MedianBetween(phases, step.from, step.to));
    }
    std::printf("  %-34s %8.1f (floor %.1f)\n", "without --phases: main to shown",
                MedianBetween(probe, "main", "shown"), MedianBetween(floor, "main", "shown"));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    if (!std::filesystem::is_directory(std::filesystem::path(options.demo) / "pictures")) {
        std::fprintf(stderr, "%s has no media: run demo_media %s first\n", options.demo.c_str(),
                     options.demo.c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    // One untimed run of each fills the file cache.
    const std::string probeProgram = STARTUP_PROBE_PROGRAM;
    const std::string floorProgram = STARTUP_FLOOR_PROGRAM;
    if (!RunChild(probeProgram, {}, options.demo) || !RunChild(floorProgram, {}, options.demo) ||
        (!options.also.empty() && !RunChild(options.also, {}, options.demo))) {
        return 1;
    }
    // The phase runs take their turn in the same rounds, so that all three
    // share whatever else the machine is doing.
    Runs probe;
    Runs also;
    Runs floor;
    Runs phases;
    const auto runInto = [&options](Runs& runs, const std::string& program,
                                    const std::vector<std::string>& args) {
        std::optional<Run> run = RunChild(program, args, options.demo);
        if (run) {
            runs.push_back(*run);
        }
        return run.has_value();
    };
    for (int i = 0; i < options.runs; ++i) {
        if (!runInto(floor, floorProgram, {}) || !runInto(probe, probeProgram, {}) ||
            (!options.also.empty() && !runInto(also, options.also, {})) ||
            (options.phases && !runInto(phases, probeProgram, {"--phases"}))) {
            return 1;
        }
    }
    std::printf("Start-up to the first paint, %d alternating runs of each\n", options.runs);
    std::printf("(median ms from spawn to each mark, and cpu ms of the whole process)\n");
    std::vector<std::pair<std::string, Runs>> probes = {{"startup_probe", probe}};
    if (!options.also.empty()) {
        probes.emplace_back(std::filesystem::path(options.also).filename().string(), also);
    }
    PrintStartupTable(floor, probes);
    if (options.phases) {
        std::printf(
            "\nThe first dialog's costs paid one by one: startup_probe --phases, in the "
            "same rounds\n(median ms between marks)\n");
        PrintPhaseTable(phases, probe, floor);
    }
    return 0;
}
