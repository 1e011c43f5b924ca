// Story loading against two references, each run in a fresh child process so
// that every peak of memory is its own:
//   floor  reads the file into memory and counts its lines with memchr;
//   inih   parses the file into (section, key, value) strings, Debian's
//          libinih with its line limit lifted;
//   ours   LoadStory.
// Rounds alternate between the three; the table shows medians.

#include <ini.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process/child_process.h"
#include "median.h"
#include "story/ascii_case.h"
#include "story/dialog_keys.h"
#include "story/ini_integer.h"
#include "story/story_loader.h"
#include "story_generator.h"

namespace {

namespace fs = std::filesystem;

// Each value doubles as the index of its samples in SizeResult, and PrintTable reads index 0 as
// floor, 1 as ours and 2 as inih, so this order must stay.
enum class Loader { Floor, Ours, Inih };
// The order in which the loaders run within each round.
constexpr std::array<Loader, 3> kLoaders = {Loader::Floor, Loader::Ours, Loader::Inih};

// Travels from child to parent as raw bytes, so it must stay a plain struct of numbers; Verify
// reuses count for its number of differences.
struct Sample {
    double ms = 0;
    // User and system time of the child: less disturbed than wall time when
    // other work shares the processors.
    double cpuMs = 0;
    // Peak resident memory of the whole child, not a difference; PrintTable subtracts the idle
    // child's peak.
    double peakMiB = 0;
    // What the loader counted, compared against ExpectedCount; -1 when the loader failed.
    std::int64_t count = 0;
};

// samples holds one vector per loader, indexed by the Loader value.
struct SizeResult {
    GeneratedStory story;
    std::array<std::vector<Sample>, 3> samples;
};

// Owned copies made in KeepValue, so they outlive the parse.
struct IniValue {
    std::string section;
    std::string key;
    std::string value;
};

// Returns -1 when the file cannot be opened or fully read; each CR LF line holds one '\n', so the
// count matches GeneratedStory::lines.
std::int64_t CountLines(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(fs::file_size(path));
    // An empty file still gets a one-byte block, and fread of 0 bytes then matches the size.
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    const std::size_t got = bytes == nullptr ? 0 : std::fread(bytes, 1, size, file);
    std::fclose(file);
    if (got != size) {
        return -1;
    }
    std::int64_t lines = 0;
    const char* at = bytes;
    const char* const end = bytes + size;
    // memchr jumps from one line feed to the next; at moves one past each find so it is not found
    // again.
    while ((at = static_cast<const char*>(
                std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
        ++lines;
        ++at;
    }
    // The buffer is left to the child's exit; the other loaders' results are
    // freed inside the timing, which adds little next to reading the file.
    return lines;
}

// One call per key=value line, so the vector's size equals GeneratedStory::values; returning
// nonzero tells inih to go on parsing.
int KeepValue(void* user, const char* section, const char* key, const char* value) {
    static_cast<std::vector<IniValue>*>(user)->push_back({section, key, value});
    return 1;
}

// Debian builds inih with a 200-byte line limit and splits longer lines; its
// run-time switches give it a growing heap buffer instead. Inline comments,
// "#" comments and continuation lines are off, as in the story file.
std::optional<std::vector<IniValue>> ParseWithInih(const std::string& path) {
    // These settings are process-wide, so they are set on every call before parsing; 1 << 30 bytes
    // is far beyond any story line, so none is split.
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_max_line = 1 << 30;
    ini_initial_alloc = 1024;
    ini_allow_inline_comments = false;
    ini_allow_multiline = false;
    // Static storage because the global pointer keeps referring to it after this function returns.
    static char commentPrefixes[] = ";";
    ini_start_comment_prefixes = commentPrefixes;
    std::vector<IniValue> values;
    // Any nonzero result, including a single bad line, counts as failure and gives nothing.
    if (ini_parse(path.c_str(), KeepValue, &values) != 0) {
        return std::nullopt;
    }
    return values;
}

// Each loader's count is comparable to one GeneratedStory field, as ExpectedCount maps them; -1
// means the loader failed.
std::int64_t RunLoader(Loader loader, const std::string& path) {
    switch (loader) {
        case Loader::Floor:
            return CountLines(path);
        case Loader::Ours: {
            const std::optional<DialogTable> dialogs = LoadStory(path);
            return dialogs ? static_cast<std::int64_t>(dialogs->size()) : -1;
        }
        case Loader::Inih: {
            const std::optional<std::vector<IniValue>> values = ParseWithInih(path);
            return values ? static_cast<std::int64_t>(values->size()) : -1;
        }
    }
    return -1;
}

// The idle child reads its peak with this same call, giving the baseline that PrintTable and
// PrintGoals subtract.
rusage Usage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

// ru_maxrss is in kibibytes on Linux, so dividing by 1024 gives MiB.
double PeakMiB(const rusage& usage) {
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Seconds and microseconds become milliseconds: 1 s and 500000 µs give 1500 ms, user and system
// time added.
double CpuMs(const rusage& usage) {
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs work in a fork and returns the sample it reports, or nothing when the
// child fails.
std::optional<Sample> InChild(const std::function<Sample()>& work) {
    ChildOutcome outcome;
    try {
        outcome = RunInChild([&] {
            const Sample sample = work();
            return std::string(reinterpret_cast<const char*>(&sample), sizeof sample);
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return std::nullopt;
    }
    // Only a zero exit with exactly sizeof(Sample) bytes counts; anything else is reported as no
    // sample.
    if (!outcome.ExitedWithZero() || outcome.report.size() != sizeof(Sample)) {
        return std::nullopt;
    }
    Sample sample;
    // Copying out of the string avoids reading a Sample through a pointer that may be misaligned.
    std::memcpy(&sample, outcome.report.data(), sizeof sample);
    return sample;
}

// Wall and processor times cover only RunLoader, the latter as a before-and-after difference,
// while the peak covers the child's whole life.
std::optional<Sample> Measure(Loader loader, const std::string& path) {
    return InChild([&] {
        const double cpuBefore = CpuMs(Usage());
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t count = RunLoader(loader, path);
        const auto stop = std::chrono::steady_clock::now();
        const rusage after = Usage();
        return Sample{std::chrono::duration<double, std::milli>(stop - start).count(),
                      CpuMs(after) - cpuBefore, PeakMiB(after), count};
    });
}

// Field k of a dialog as text.
std::string FieldText(const TdialogClass& d, const DialogKey& key) {
    // kind selects which member pointer of the key is valid; flags print as "1" or "0".
    switch (key.kind) {
        case DialogKeyKind::Integer:
            return std::to_string(d.*key.integer);
        case DialogKeyKind::Flag:
            return d.*key.flag ? "1" : "0";
        case DialogKeyKind::Text:
            break;
    }
    return d.*key.text;
}

// What our loader makes of the first value inih found for a key, or of none.
std::string Expected(const DialogKey& key, const std::optional<std::string>& value) {
    // Follows the loader's rules: an integer that ConvertInteger rejects, or an absent one, gives
    // the key's default; a flag is "1" only when its value starts with '1', so "10" gives "1" and
    // "yes" or "" give "0".
    switch (key.kind) {
        case DialogKeyKind::Integer:
            return std::to_string(value ? ConvertInteger(*value).value_or(key.defaultInteger)
                                        : key.defaultInteger);
        case DialogKeyKind::Flag:
            return value ? (!value->empty() && value->front() == '1' ? "1" : "0")
                         : (key.defaultFlag ? "1" : "0");
        case DialogKeyKind::Text:
            break;
    }
    return value.value_or(std::string(key.defaultText));
}

// Compares every field our loader read with inih's values; returns the number
// of differences (the first few are printed) in the sample's count.
Sample Verify(const std::string& path, const GeneratedStory& story) {
    const std::optional<DialogTable> dialogs = LoadStory(path);
    const std::optional<std::vector<IniValue>> values = ParseWithInih(path);
    if (!dialogs || !values) {
        std::fprintf(stderr, "verify: a loader failed\n");
        return {0, 0, 0, 1};
    }
    std::int64_t differences = 0;
    // Every difference is counted, but only the first five are printed.
    auto report = [&](const std::string& what) {
        if (++differences <= 5) {
            std::fprintf(stderr, "verify: %s\n", what.c_str());
        }
    };
    if (static_cast<std::int64_t>(dialogs->size()) != story.dialogs) {
        report("ours read " + std::to_string(dialogs->size()) + " dialogs of " +
               std::to_string(story.dialogs));
    }
    if (static_cast<std::int64_t>(values->size()) != story.values) {
        report("inih returned " + std::to_string(values->size()) + " values of " +
               std::to_string(story.values));
    }
    // For each dialog and key, the first value inih saw; sections that are not dialog numbers
    // below the table size are skipped, keys match regardless of case, and keys outside
    // kDialogKeys fill no slot.
    std::vector<std::array<std::optional<std::string>, kDialogKeyCount>> found(dialogs->size());
    for (const IniValue& entry : *values) {
        const std::optional<std::int32_t> number = DialogNumberOf(entry.section);
        if (!number || static_cast<std::size_t>(*number) >= found.size()) {
            continue;
        }
        const std::string key = LowerAscii(entry.key);
        for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
            auto& slot = found[static_cast<std::size_t>(*number)][k];
            // !slot keeps the first of repeated keys.
            if (key == LowerAscii(kDialogKeys[k].name) && !slot) {
                slot = entry.value;
            }
        }
    }
    // Every field of every dialog is checked, including keys the file lacks, which must come out
    // as defaults.
    for (std::size_t j = 0; j < dialogs->size(); ++j) {
        for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
            const std::string ours = FieldText((*dialogs)[j], kDialogKeys[k]);
            const std::string expected = Expected(kDialogKeys[k], found[j][k]);
            if (ours != expected) {
                report("dialog" + std::to_string(j) + " " + std::string(kDialogKeys[k].name) +
                       ": ours \"" + ours + "\", inih \"" + expected + "\"");
            }
        }
    }
    return {0, 0, 0, differences};
}

double MedianMs(const std::vector<Sample>& samples) {
    std::vector<double> ms;
    for (const Sample& s : samples) {
        ms.push_back(s.ms);
    }
    return Median(ms);
}

double MedianCpuMs(const std::vector<Sample>& samples) {
    std::vector<double> ms;
    for (const Sample& s : samples) {
        ms.push_back(s.cpuMs);
    }
    return Median(ms);
}

// Peaks use the largest of the rounds rather than a median; an empty list gives 0.
double MaxPeak(const std::vector<Sample>& samples) {
    double peak = 0;
    for (const Sample& s : samples) {
        peak = std::max(peak, s.peakMiB);
    }
    return peak;
}

// 1,000,000 dialogs or more get 3 rounds, 100,000 to 999,999 get 5, smaller sizes 7.
int Repetitions(std::int64_t dialogs) {
    return dialogs >= 1'000'000 ? 3 : dialogs >= 100'000 ? 5 : 7;
}

// The GeneratedStory field that each loader's count must equal.
std::int64_t ExpectedCount(Loader loader, const GeneratedStory& story) {
    switch (loader) {
        case Loader::Floor:
            return story.lines;
        case Loader::Ours:
            return story.dialogs;
        case Loader::Inih:
            return story.values;
    }
    return -1;
}

const char* Name(Loader loader) {
    switch (loader) {
        case Loader::Floor:
            return "floor";
        case Loader::Ours:
            return "ours";
        case Loader::Inih:
            return "inih";
    }
    return "?";
}

// Generates, checks and times one size; false when something is wrong.
bool RunSize(std::int64_t dialogs, const fs::path& folder, SizeResult& result) {
    // E.g. story_1000.ini inside the run's temporary folder.
    const std::string path = (folder / ("story_" + std::to_string(dialogs) + ".ini")).string();
    result.story = GenerateStory(dialogs, path);
    const std::optional<Sample> check = InChild([&] { return Verify(path, result.story); });
    if (!check || check->count != 0) {
        std::fprintf(stderr, "%lld dialogs: inih and ours disagree\n",
                     static_cast<long long>(dialogs));
        return false;
    }
    // One round that is not kept, to bring the file and the code into memory.
    for (Loader loader : kLoaders) {
        // Warm-up samples are dropped even when they fail.
        Measure(loader, path);
    }
    bool ok = true;
    for (int round = 0; round < Repetitions(dialogs); ++round) {
        for (Loader loader : kLoaders) {
            const std::optional<Sample> sample = Measure(loader, path);
            // A wrong count marks the size as failed, but the sample is only dropped and the other
            // loaders keep running.
            if (!sample || sample->count != ExpectedCount(loader, result.story)) {
                std::fprintf(stderr, "%lld dialogs: %s counted %lld, expected %lld\n",
                             static_cast<long long>(dialogs), Name(loader),
                             static_cast<long long>(sample ? sample->count : -1),
                             static_cast<long long>(ExpectedCount(loader, result.story)));
                ok = false;
                continue;
            }
            // The Loader value gives the index, matching the column order PrintTable expects.
            result.samples[static_cast<std::size_t>(loader)].push_back(*sample);
        }
    }
    fs::remove(path);
    return ok;
}

constexpr double kMiB = 1024.0 * 1024.0;

// The first table is wall time and peaks, the second processor time; growth divides ours by the
// row above, whatever its size, and the first row shows "-".
void PrintTable(const std::vector<SizeResult>& results, double idleMiB) {
    std::printf("\n%9s %8s | %9s %9s %9s | %10s %9s | %9s %9s %9s %9s | %7s\n", "dialogs",
                "file MB", "floor ms", "ours ms", "inih ms", "ours/floor", "inih/ours", "floor MiB",
                "ours MiB", "inih MiB", "ours/file", "growth");
    double previousOurs = 0;
    for (const SizeResult& r : results) {
        const auto& s = r.samples;
        const double floorMs = MedianMs(s[0]);
        const double oursMs = MedianMs(s[1]);
        const double inihMs = MedianMs(s[2]);
        // File size in MiB for the memory ratio, while the "file MB" column uses decimal
        // megabytes.
        const double fileMiB = static_cast<double>(r.story.bytes) / kMiB;
        char growth[16] = "-";
        if (previousOurs > 0) {
            std::snprintf(growth, sizeof growth, "%.1f", oursMs / previousOurs);
        }
        std::printf(
            "%9lld %8.1f | %9.1f %9.1f %9.1f | %10.2f %9.2f | %9.1f %9.1f %9.1f %9.2f | %7s\n",
            static_cast<long long>(r.story.dialogs), static_cast<double>(r.story.bytes) / 1e6,
            floorMs, oursMs, inihMs, oursMs / floorMs, inihMs / oursMs, MaxPeak(s[0]),
            MaxPeak(s[1]), MaxPeak(s[2]), (MaxPeak(s[1]) - idleMiB) / fileMiB, growth);
        previousOurs = oursMs;
    }
    std::printf("\n%9s | %9s %9s %9s | %10s %9s | %7s   (processor time, user + system)\n",
                "dialogs", "floor ms", "ours ms", "inih ms", "ours/floor", "inih/ours", "growth");
    previousOurs = 0;
    for (const SizeResult& r : results) {
        const double floorMs = MedianCpuMs(r.samples[0]);
        const double oursMs = MedianCpuMs(r.samples[1]);
        const double inihMs = MedianCpuMs(r.samples[2]);
        char growth[16] = "-";
        if (previousOurs > 0) {
            std::snprintf(growth, sizeof growth, "%.1f", oursMs / previousOurs);
        }
        std::printf("%9lld | %9.1f %9.1f %9.1f | %10.2f %9.2f | %7s\n",
                    static_cast<long long>(r.story.dialogs), floorMs, oursMs, inihMs,
                    oursMs / floorMs, inihMs / oursMs, growth);
        previousOurs = oursMs;
    }
    // The round counts named here follow Repetitions and must change with it.
    std::printf(
        "\nMedians of 7 rounds (5 at 100,000 dialogs, 3 at 1,000,000); peaks are the largest\n"
        "of the rounds; ours/file counts the peak above an idle child's (%.1f MiB); growth\n"
        "is ours against the row above.\n",
        idleMiB);
}

// Each timing goal is judged twice, on wall and processor clocks; nothing here affects the exit
// status.
void PrintGoals(const std::vector<SizeResult>& results, double idleMiB) {
    std::printf("\nGoals (reported, never enforced):\n");
    auto line = [](const std::string& goal, double value, bool met) {
        std::printf("  %-56s %8.2f  %s\n", goal.c_str(), value, met ? "met" : "MISSED");
    };
    using MedianOf = double (*)(const std::vector<Sample>&);
    const std::array<std::pair<const char*, MedianOf>, 2> clocks = {
        std::pair<const char*, MedianOf>{"wall", MedianMs},
        std::pair<const char*, MedianOf>{"processor", MedianCpuMs}};
    for (const auto& [clock, median] : clocks) {
        const std::string suffix = std::string(" (") + clock + ")";
        const SizeResult* previous = nullptr;
        for (const SizeResult& r : results) {
            const double oursMs = median(r.samples[1]);
            const std::string dialogs = std::to_string(r.story.dialogs);
            // The ratio goals apply only to a size of exactly 100,000 dialogs.
            if (r.story.dialogs == 100'000) {
                const double ratio = oursMs / median(r.samples[0]);
                line("ours / floor at 100000 <= 2.5" + suffix, ratio, ratio <= 2.5);
                line("ours / floor at 100000 <= 2.2, the next goal" + suffix, ratio, ratio <= 2.2);
                const double speedup = median(r.samples[2]) / oursMs;
                line("inih / ours at 100000 >= 1.5" + suffix, speedup, speedup >= 1.5);
            }
            // Growth is judged only when a row is exactly ten times the row before it: with sizes
            // 1000, 5000 and 50000 only the step to 50000 is checked, e.g. 40 ms to 420 ms gives
            // 10.5, which meets the goal.
            if (previous != nullptr && r.story.dialogs == previous->story.dialogs * 10) {
                const double growth = oursMs / median(previous->samples[1]);
                line("ours growth to " + dialogs + " <= 11" + suffix, growth, growth <= 11);
                // The machine's own cost per byte grows with the file (caches,
                // fresh pages), and the floor shows by how much.
                const double floorGrowth = median(r.samples[0]) / median(previous->samples[0]);
                std::printf("  %-56s %8.2f\n", ("  the floor's own growth to " + dialogs).c_str(),
                            floorGrowth);
            }
            previous = &r;
        }
    }
    for (const SizeResult& r : results) {
        // Memory goals apply only to sizes of 100,000 dialogs or more.
        if (r.story.dialogs >= 100'000) {
            const double fileMiB = static_cast<double>(r.story.bytes) / kMiB;
            const double peak = (MaxPeak(r.samples[1]) - idleMiB) / fileMiB;
            line("ours peak / file at " + std::to_string(r.story.dialogs) + " <= 2.5", peak,
                 peak <= 2.5);
            line(
                "ours peak / file at " + std::to_string(r.story.dialogs) + " <= 2.0, the next goal",
                peak, peak <= 2.0);
        }
    }
}

// Each comma-separated item must be a whole positive decimal number; an empty item such as in
// "1,,2" refuses the list, while a single trailing comma just ends it.
bool ParseSizes(const char* text, std::vector<std::int64_t>& sizes) {
    sizes.clear();
    std::string_view rest(text);
    while (!rest.empty()) {
        // With no comma, find gives npos and the clamp makes the item the whole rest.
        const std::size_t comma = std::min(rest.find(','), rest.size());
        const std::string item(rest.substr(0, comma));
        char* end = nullptr;
        const long long value = std::strtoll(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || value < 1) {
            return false;
        }
        sizes.push_back(value);
        // After the last item comma + 1 can pass the end; the clamp empties rest instead.
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return !sizes.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // --huge appends to the current list while --sizes replaces it, so "--huge --sizes 500" runs
    // 500 alone.
    std::vector<std::int64_t> sizes = {1'000, 10'000, 100'000};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--huge") {
            sizes.push_back(1'000'000);
        } else if (arg == "--sizes" && i + 1 < argc && ParseSizes(argv[i + 1], sizes)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--huge] [--sizes N,N,...]\n", argv[0]);
            return 2;
        }
    }

    // mkdtemp replaces the XXXXXX in place, which the writable data() of the string allows.
    std::string folderTemplate = (fs::temp_directory_path() / "story_load_bench.XXXXXX").string();
    if (mkdtemp(folderTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folderTemplate;

    // A child that does nothing gives the baseline peak later subtracted from ours.
    const std::optional<Sample> idle = InChild([] { return Sample{0, 0, PeakMiB(Usage()), 0}; });
    // A failed idle run makes the exit status 1 but the sizes still run, against a baseline of 0.
    bool ok = idle.has_value();
    std::vector<SizeResult> results;
    // An exception, such as a story that cannot be written, ends the loop, so later sizes are not
    // run.
    try {
        for (std::int64_t dialogs : sizes) {
            std::printf("%lld dialogs...\n", static_cast<long long>(dialogs));
            std::fflush(stdout);
            SizeResult result;
            // RunSize is called before ok is read, so every size runs even after an earlier
            // failure.
            ok = RunSize(dialogs, folder, result) && ok;
            // A size reaches the tables only when each loader kept at least one sample.
            if (std::all_of(result.samples.begin(), result.samples.end(),
                            [](const auto& s) { return !s.empty(); })) {
                results.push_back(std::move(result));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        ok = false;
    }
    std::error_code ignored;
    // The error_code form keeps a failed cleanup from throwing.
    fs::remove_all(folder, ignored);

    const double idleMiB = idle ? idle->peakMiB : 0;
    PrintTable(results, idleMiB);
    PrintGoals(results, idleMiB);
    // Tables and goals are printed even when something failed; only the exit status shows it.
    return ok ? 0 : 1;
}
