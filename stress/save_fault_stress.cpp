// Saves the game under faults and checks that save.ini always holds either its
// old bytes or all of the new ones, that a save reported done is on disk, and
// that nothing else is left beside it:
//   - the saving process killed with SIGKILL at a random moment, saves that
//     change all three values at once, and the very first save into a folder;
//   - two processes saving different positions into one folder at once;
//   - a full disk (tmpfs), no free inode, and file size limits that cut the
//     write after 0, a few or half of the bytes;
//   - save.ini replaced by a folder, a read-only folder, a folder or a file
//     the saving user may not write, a directory part that is a file.
// Each scenario prints "<scenario>: N trials, M failures", and the end the
// torn saves, the race rounds that failed and the temporary files left behind
// after the next save; the exit status is 1 when any trial failed.
//
// A kill stops the process, not the machine: what the file system had
// accepted stays, so this shows no save is ever half-replaced by a crash of
// the player, but not what a power cut leaves of data not yet on the disk.
//
//   save_fault_stress [--quick] [--no-mount] [--seed N]
//
// As root it works inside a private mount namespace of its own (an ext4 loop
// mount, tmpfs, read-only bind mounts), so that no mount outlives it or shows
// to other processes; otherwise, or with --no-mount, it falls back to a plain
// temporary folder, file size limits and permission bits.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "child_process/child_process.h"
#include "commands/save_game.h"
#include "presentation/game.h"
#include "presentation/screen.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// What one save writes: the dialog and what is on screen.
struct Position {
    std::int32_t dialog = 0;
    const char* image = "hall.png";
    const char* music = "theme.ogg";
};

// The exact bytes a save of this position writes.
std::string SaveContent(const Position& position) {
    return "[save]\r\ncurrentDialog=" + std::to_string(position.dialog) +
           "\r\nlastImage=" + position.image + "\r\nlastMusic=" + position.music + "\r\n";
}

std::string SaveContent(std::int32_t dialog) {
    return SaveContent(Position{dialog});
}

std::optional<std::string> ReadBytes(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// What reads back as text for a report line: printable ASCII kept, the rest
// escaped.
std::string Shown(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes.substr(0, 120)) {
        if (c >= 0x20 && c < 0x7F) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        }
    }
    return bytes.size() > 120 ? shown + "..." : shown;
}

std::string ShownFile(const fs::path& file) {
    std::error_code error;
    if (fs::is_directory(file, error)) {
        return "a folder";
    }
    const std::optional<std::string> bytes = ReadBytes(file);
    return bytes ? "\"" + Shown(*bytes) + "\"" : "no file";
}

// Everything in the folder besides save.ini and what the file system keeps
// there itself: what a save left behind.
std::vector<std::string> StrayEntries(const fs::path& folder) {
    std::vector<std::string> stray;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name != kSaveFileName && name != "lost+found") {
            stray.push_back(name);
        }
    }
    return stray;
}

void RemoveStrayEntries(const fs::path& folder) {
    std::error_code error;
    for (const std::string& name : StrayEntries(folder)) {
        fs::remove_all(folder / name, error);
    }
}

// The text pane of a save: only whether "game saved." appeared matters.
class SaveScreen : public Screen {
  public:
    std::function<void()> onSaved;
    bool saved = false;

    void ClearText() override {}
    void AppendEntry(std::string_view entry) override {
        if (entry == "game saved.") {
            saved = true;
            if (onSaved) {
                onSaved();
            }
        }
    }
    void LoadPicture(const std::string&) override {}
};

Game SavedGame(const Position& position) {
    Game game;
    game.currentDialog = position.dialog;
    game.lastImage = position.image;
    game.lastMusic = position.music;
    return game;
}

Game SavedGame(std::int32_t dialog) {
    return SavedGame(Position{dialog});
}

// One trial's record of what went wrong; a trial fails with its first fault
// and every fault it shows is listed.
class Scenario {
  public:
    explicit Scenario(std::string name) : name_(std::move(name)) {}

    void BeginTrial(std::string label) {
        label_ = std::move(label);
        ++trials_;
        failedThisTrial_ = false;
    }
    void Fail(const std::string& what) {
        if (!failedThisTrial_) {
            ++failures_;
            failedThisTrial_ = true;
        }
        if (details_.size() < 12) {
            details_.push_back(label_ + ": " + what);
        } else {
            ++hiddenDetails_;
        }
    }
    void Note(const std::string& line) { notes_.push_back(line); }
    int Failures() const { return failures_; }

    void Print() const {
        std::printf("%s: %d trials, %d failures\n", name_.c_str(), trials_, failures_);
        for (const std::string& note : notes_) {
            std::printf("    %s\n", note.c_str());
        }
        for (const std::string& detail : details_) {
            std::printf("    FAIL %s\n", detail.c_str());
        }
        if (hiddenDetails_ > 0) {
            std::printf("    ... %d more\n", hiddenDetails_);
        }
        std::fflush(stdout);
    }

  private:
    std::string name_;
    std::string label_;
    int trials_ = 0;
    int failures_ = 0;
    bool failedThisTrial_ = false;
    int hiddenDetails_ = 0;
    std::vector<std::string> details_;
    std::vector<std::string> notes_;
};

// Runs a program with its output silenced; true when it exited with 0.
bool RunQuietly(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A mount made by this program, undone when it goes.
class Mounted {
  public:
    Mounted() = default;
    explicit Mounted(fs::path point) : point_(std::move(point)) {}
    Mounted(Mounted&& other) noexcept : point_(std::exchange(other.point_, {})) {}
    Mounted& operator=(Mounted&& other) noexcept {
        Unmount();
        point_ = std::exchange(other.point_, {});
        return *this;
    }
    ~Mounted() { Unmount(); }

    explicit operator bool() const { return !point_.empty(); }

    void Unmount() {
        if (point_.empty()) {
            return;
        }
        if (umount(point_.c_str()) != 0) {
            umount2(point_.c_str(), MNT_DETACH);
        }
        point_.clear();
    }

  private:
    fs::path point_;
};

Mounted MountTmpfs(const fs::path& point, const std::string& options) {
    fs::create_directories(point);
    if (mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return {};
    }
    return Mounted(point);
}

Mounted MountReadOnlyBind(const fs::path& folder) {
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return {};
    }
    Mounted bound(folder);
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return {};
    }
    return bound;
}

// The image lives in memory when it can (/dev/shm), so that the loop device's
// syncs do not wait for the host's disk and a kill can land in every step of
// a save. It is unlinked once mounted; the loop device keeps it until the
// unmount.
Mounted MountExt4Loop(const fs::path& scratch, const fs::path& point) {
    std::error_code error;
    const fs::path imageFolder = fs::is_directory("/dev/shm", error) ? "/dev/shm" : scratch;
    std::string image = (imageFolder / "quillmere-stress-ext4-XXXXXX").string();
    const int fd = mkstemp(image.data());
    if (fd < 0) {
        return {};
    }
    const bool sized = ftruncate(fd, 16 * 1024 * 1024) == 0;
    close(fd);
    fs::create_directories(point);
    const bool mounted = sized && RunQuietly({"mkfs.ext4", "-q", "-F", image}) &&
                         RunQuietly({"mount", "-o", "loop", image, point.string()});
    fs::remove(image, error);
    return mounted ? Mounted(point) : Mounted();
}

// As root: a mount namespace of this process's own, so that every mount below
// disappears with it even when it is killed.
bool EnterPrivateMounts() {
    if (geteuid() != 0) {
        return false;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quillmere-stress-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
        // Reachable by the unprivileged user of the permission trials.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

struct SaveOutcome {
    bool finished = false;
    std::string status;
    bool saved = false;
    std::string error;
};

// One SaveGame in a child process, after prepare() (limits, user) ran there.
SaveOutcome SaveInChild(const fs::path& file, std::int32_t dialog,
                        const std::function<void()>& prepare) {
    const ChildOutcome child = RunInChild([&] {
        std::string report = "0";
        try {
            if (prepare) {
                prepare();
            }
            SaveScreen screen;
            const Game game = SavedGame(dialog);
            try {
                SaveGame(game, screen, file.string());
            } catch (const std::exception& error) {
                report += error.what();
            }
            report[0] = screen.saved ? '1' : '0';
        } catch (const std::exception& error) {
            report = std::string("0cannot prepare the child: ") + error.what();
        }
        return report;
    });
    SaveOutcome outcome;
    outcome.finished = child.ExitedWithZero() && !child.report.empty();
    outcome.status = child.DescribeStatus();
    if (!child.report.empty()) {
        outcome.saved = child.report[0] == '1';
        outcome.error = child.report.substr(1);
    }
    return outcome;
}

void BecomeNobody() {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        throw std::runtime_error(std::string("cannot become nobody: ") + std::strerror(errno));
    }
}

// Checks a save that had to fail: the message starts as expected, "game
// saved." did not appear, the file kept its old bytes (oldBytes empty: there
// was and is no file) and nothing was left beside it.
void ExpectRefusedSave(Scenario& scenario, const SaveOutcome& outcome,
                       const std::vector<std::string>& acceptedPrefixes, const fs::path& file,
                       const std::optional<std::string>& oldBytes,
                       std::map<std::string, int>* messages = nullptr) {
    if (!outcome.finished) {
        scenario.Fail("the saving process crashed (" + outcome.status + ")");
        return;
    }
    const bool accepted =
        std::any_of(acceptedPrefixes.begin(), acceptedPrefixes.end(),
                    [&](const std::string& prefix) { return outcome.error.starts_with(prefix); });
    if (outcome.error.empty()) {
        scenario.Fail("the save raised no error");
    } else if (!accepted) {
        scenario.Fail("unexpected message \"" + outcome.error + "\"");
    }
    if (messages != nullptr && !outcome.error.empty()) {
        // The message without the path, with the system's reason if it has one.
        const std::string reason = outcome.error.find("\": ") != std::string::npos
                                       ? outcome.error.substr(outcome.error.rfind("\": ") + 3)
                                       : "";
        const std::string head = outcome.error.substr(0, outcome.error.find(" \""));
        ++(*messages)[reason.empty() ? head : head + " (" + reason + ")"];
    }
    if (outcome.saved) {
        scenario.Fail("\"game saved.\" was shown for a save that failed");
    }
    if (ReadBytes(file) != oldBytes) {
        scenario.Fail("save.ini changed: " + ShownFile(file));
    }
    for (const std::string& name : StrayEntries(file.parent_path())) {
        scenario.Fail("left behind: " + name);
    }
}

void ExpectDoneSave(Scenario& scenario, const SaveOutcome& outcome, const fs::path& file,
                    std::int32_t dialog) {
    if (!outcome.finished) {
        scenario.Fail("the saving process crashed (" + outcome.status + ")");
        return;
    }
    if (!outcome.error.empty() || !outcome.saved) {
        scenario.Fail("the save failed: \"" + outcome.error + "\"");
    }
    if (ReadBytes(file) != SaveContent(dialog)) {
        scenario.Fail("save.ini holds " + ShownFile(file));
    }
    for (const std::string& name : StrayEntries(file.parent_path())) {
        scenario.Fail("left behind: " + name);
    }
}

// --- kill -9 at random moments ---------------------------------------------

// The saves cycle through three positions that differ in all three values,
// so that the file can tell a save that was reported done and then lost (the
// one before) from the one under way (the one after), and either of them from
// a mix of two.
constexpr std::array<Position, 3> kCycle = {{
    {1, "hall.png", "theme.ogg"},
    {22, "garden at night.jpg", ""},
    {333, "", "storm over the sea.ogg"},
}};

int CycleIndexOf(const std::optional<std::string>& bytes) {
    for (std::size_t k = 0; k < kCycle.size(); ++k) {
        if (bytes == SaveContent(kCycle[k])) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// The figures the stress is for, over all scenarios.
struct Figures {
    int tornSaves = 0;  // a save.ini that is no whole save that was written
    int raceRounds = 0;
    int raceFailures = 0;  // rounds with a torn, lost or refused save
    int leftBehind = 0;    // temporary files still there after the next save
};

void SaveQuietly(const Position& position, const fs::path& file) {
    SaveScreen screen;
    SaveGame(SavedGame(position), screen, file.string());
}

[[noreturn]] void SaveForever(const fs::path& file, int start, int reportFd) {
    SaveScreen screen;
    screen.onSaved = [reportFd] { WriteAll(reportFd, "s"); };
    try {
        for (int k = start + 1;; ++k) {
            SaveGame(SavedGame(kCycle[static_cast<std::size_t>(k) % kCycle.size()]), screen,
                     file.string());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "save failed in the child: %s\n", error.what());
    }
    _exit(3);
}

// One save into a folder without save.ini, then waiting for the kill.
[[noreturn]] void SaveFirstAndWait(const fs::path& file, const Position& position, int reportFd) {
    try {
        SaveQuietly(position, file);
        WriteAll(reportFd, "s");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "save failed in the child: %s\n", error.what());
        _exit(3);
    }
    for (;;) {
        pause();
    }
}

// After a kill: a temporary file the killed save left must go with the next
// save, or such files pile up beside save.ini with every kill.
void ExpectNoLeftoverAfterTheNextSave(Scenario& scenario, const fs::path& folder, int holds,
                                      int& strayTrials, Figures& figures) {
    const fs::path file = folder / kSaveFileName;
    if (StrayEntries(folder).empty()) {
        return;
    }
    ++strayTrials;
    SaveQuietly(kCycle[static_cast<std::size_t>(std::max(holds, 0))], file);
    const std::vector<std::string> kept = StrayEntries(folder);
    if (!kept.empty()) {
        scenario.Fail("left behind, and still there after the next save: " + kept.front());
        figures.leftBehind += static_cast<int>(kept.size());
    }
    RemoveStrayEntries(folder);
}

// Kills the very first save into the folder at a random moment within twice
// the time a save takes: save.ini must then be absent or that whole save.
void KillFirstSave(Scenario& scenario, const fs::path& folder, const Position& position, int delay,
                   Figures& figures, int& strayTrials, int& killedBeforeDone) {
    const fs::path file = folder / kSaveFileName;
    std::error_code error;
    fs::remove(file, error);
    RemoveStrayEntries(folder);
    ChildProcess saver =
        ChildProcess::Start([&](int reportFd) { SaveFirstAndWait(file, position, reportFd); });
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    saver.Kill(SIGKILL);
    const ChildOutcome outcome = saver.Finish();
    if (!WIFSIGNALED(outcome.status) || WTERMSIG(outcome.status) != SIGKILL) {
        scenario.Fail("the saving process ended by itself (" + outcome.DescribeStatus() + ")");
    }
    const std::optional<std::string> bytes = ReadBytes(file);
    if (bytes && *bytes != SaveContent(position)) {
        ++figures.tornSaves;
        scenario.Fail("a killed first save left a mix: " + ShownFile(file));
    } else if (!bytes && !outcome.report.empty()) {
        scenario.Fail("a first save reported done is missing");
    } else if (!bytes) {
        ++killedBeforeDone;
    }
    ExpectNoLeftoverAfterTheNextSave(scenario, folder, bytes ? CycleIndexOf(bytes) : 0, strayTrials,
                                     figures);
    if (!fs::exists(file)) {
        WriteBytes(file, SaveContent(kCycle[0]));
    }
}

void KillTrials(Scenario& scenario, const fs::path& folder, int trials, std::mt19937& random,
                Figures& figures) {
    const fs::path file = folder / kSaveFileName;
    WriteBytes(file, SaveContent(kCycle[0]));
    const auto before = std::chrono::steady_clock::now();
    for (int k = 0; k < 5; ++k) {
        SaveQuietly(kCycle[0], file);
    }
    const std::chrono::duration<double, std::micro> fiveSaves =
        std::chrono::steady_clock::now() - before;
    // Kills land anywhere within the first five saves of a child, or within
    // twice the time of the one first save.
    const int oneSave = std::max(1, static_cast<int>(fiveSaves.count() / 5));
    std::uniform_int_distribution<int> delayMicroseconds(0, 5 * oneSave);
    std::uniform_int_distribution<int> firstSaveDelay(0, 2 * oneSave);
    int strayTrials = 0;
    long savesDone = 0;
    int killedMidSave = 0;
    int firstSaves = 0;
    int firstSavesKilledBeforeDone = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        // Every third trial kills the very first save of a folder.
        if (trial % 3 == 0) {
            scenario.BeginTrial("trial " + std::to_string(trial) + " (first save)");
            ++firstSaves;
            KillFirstSave(scenario, folder, kCycle[static_cast<std::size_t>(trial / 3) % 3],
                          firstSaveDelay(random), figures, strayTrials, firstSavesKilledBeforeDone);
            continue;
        }
        scenario.BeginTrial("trial " + std::to_string(trial));
        const int start = CycleIndexOf(ReadBytes(file));
        if (start < 0) {
            scenario.Fail("save.ini is unusable before the trial: " + ShownFile(file));
            WriteBytes(file, SaveContent(kCycle[0]));
            continue;
        }
        const int delay = delayMicroseconds(random);
        ChildProcess saver =
            ChildProcess::Start([&](int reportFd) { SaveForever(file, start, reportFd); });
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        saver.Kill(SIGKILL);
        const ChildOutcome outcome = saver.Finish();
        const auto done = static_cast<int>(outcome.report.size());
        savesDone += done;

        if (!WIFSIGNALED(outcome.status) || WTERMSIG(outcome.status) != SIGKILL) {
            scenario.Fail("the saving process ended by itself (" + outcome.DescribeStatus() + ")");
        }
        const std::optional<std::string> bytes = ReadBytes(file);
        const int holds = CycleIndexOf(bytes);
        const int lastReported = (start + done) % 3;
        const int underWay = (start + done + 1) % 3;
        if (holds < 0) {
            ++figures.tornSaves;
            scenario.Fail("save.ini is no whole save: " + ShownFile(file));
            WriteBytes(file, SaveContent(kCycle[0]));
        } else if (holds != lastReported && holds != underWay) {
            scenario.Fail("a save reported done is missing: save.ini holds currentDialog=" +
                          std::to_string(kCycle[static_cast<std::size_t>(holds)].dialog) +
                          " after " + std::to_string(done) + " saves reported");
        }
        if (holds == underWay) {
            ++killedMidSave;
        }
        ExpectNoLeftoverAfterTheNextSave(scenario, folder, holds, strayTrials, figures);
    }
    char timing[64];
    std::snprintf(timing, sizeof timing, "one save takes %.2f ms; ", fiveSaves.count() / 5000);
    scenario.Note(timing + std::to_string(savesDone) + " saves reported done in all; " +
                  std::to_string(killedMidSave) + " trials ended with the next save on disk");
    scenario.Note(std::to_string(firstSaves) + " trials killed the first save into a folder; " +
                  std::to_string(firstSavesKilledBeforeDone) + " of them before it was in place");
    scenario.Note("a kill left a temporary file in " + std::to_string(strayTrials) + " of " +
                  std::to_string(trials) + " trials; the next save left " +
                  std::to_string(figures.leftBehind) + " of them in place");
}

// --- two players saving at once --------------------------------------------

// Two processes save different positions into one folder at the same moment,
// three times each, while this one reads save.ini as fast as it can. Every
// read must find one whole save (or none yet in a round that starts without
// save.ini); afterwards save.ini is one of the two and nothing else is left.
void RaceTrials(Scenario& scenario, const fs::path& folder, int rounds, Figures& figures) {
    const fs::path file = folder / kSaveFileName;
    fs::create_directories(folder);
    const Position players[2] = {kCycle[1], kCycle[2]};
    long reads = 0;
    for (int round = 1; round <= rounds; ++round) {
        scenario.BeginTrial("round " + std::to_string(round));
        ++figures.raceRounds;
        const int failuresBefore = scenario.Failures();
        std::error_code error;
        if (round % 4 == 1) {
            fs::remove(file, error);
        } else {
            WriteBytes(file, SaveContent(kCycle[0]));
        }
        const std::optional<std::string> before = ReadBytes(file);
        int gate[2];
        if (pipe(gate) != 0) {
            throw std::runtime_error("pipe failed");
        }
        const auto startPlayer = [&](const Position& position) {
            return ChildProcess::Start([&, position](int reportFd) {
                close(gate[1]);
                char ignored = 0;
                while (read(gate[0], &ignored, 1) < 0 && errno == EINTR) {
                }
                for (int k = 0; k < 3; ++k) {
                    SaveQuietly(position, file);
                    WriteAll(reportFd, "s");
                }
            });
        };
        ChildProcess first = startPlayer(players[0]);
        ChildProcess second = startPlayer(players[1]);
        close(gate[0]);
        close(gate[1]);  // both players start now
        bool torn = false;
        while (!(first.HasEnded() && second.HasEnded())) {
            const std::optional<std::string> seen = ReadBytes(file);
            ++reads;
            if (seen != before && seen != SaveContent(players[0]) &&
                seen != SaveContent(players[1]) && !torn) {
                torn = true;
                scenario.Fail("a read during the race found " + ShownFile(file));
            }
        }
        for (ChildProcess* player : {&first, &second}) {
            const ChildOutcome outcome = player->Finish();
            if (!outcome.ExitedWithZero() || outcome.report != "sss") {
                scenario.Fail("a player's saves failed (" + outcome.DescribeStatus() + ")");
            }
        }
        const std::optional<std::string> after = ReadBytes(file);
        if (after != SaveContent(players[0]) && after != SaveContent(players[1])) {
            torn = true;
            scenario.Fail("after the race save.ini holds " + ShownFile(file));
        }
        if (torn) {
            ++figures.tornSaves;
        }
        for (const std::string& name : StrayEntries(folder)) {
            ++figures.leftBehind;
            scenario.Fail("left behind: " + name);
        }
        RemoveStrayEntries(folder);
        if (scenario.Failures() != failuresBefore) {
            ++figures.raceFailures;
        }
    }
    scenario.Note(std::to_string(reads) + " reads of save.ini while the two saved");
}

// --- full disk -------------------------------------------------------------

// Fills the file system until a write fails, in one filler file.
void FillDisk(const fs::path& filler) {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string block(4096, 'f');
    for (std::size_t chunk = block.size(); chunk > 0; chunk /= 2) {
        while (write(fd, block.data(), chunk) == static_cast<ssize_t>(chunk)) {
        }
    }
    close(fd);
}

// Takes every free inode of the file system.
void FillInodes(const fs::path& folder) {
    fs::create_directories(folder);
    for (int k = 0; k < 100000; ++k) {
        const fs::path name = folder / std::to_string(k);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            return;
        }
        close(fd);
    }
}

constexpr std::int32_t kOldDialog = 7;
constexpr std::int32_t kNewDialog = 123456;

const std::vector<std::string> kFullDiskMessages = {"Stream write error", "Unable to create file"};

// A small tmpfs: the saves go to saves/ on it, the filling to the rest.
void TmpfsTrials(Scenario& scenario, const fs::path& point, std::map<std::string, int>& messages) {
    enum class Fill { Everything, AllButOnePage, Inodes };
    const struct {
        const char* label;
        const char* options;
        Fill fill;
    } trials[] = {
        {"full tmpfs", "size=64k", Fill::Everything},
        {"tmpfs with one page left", "size=64k", Fill::AllButOnePage},
        {"tmpfs with no free inode", "size=64k,nr_inodes=32", Fill::Inodes},
    };
    for (const auto& trial : trials) {
        scenario.BeginTrial(trial.label);
        Mounted disk = MountTmpfs(point, trial.options);
        if (!disk) {
            scenario.Fail("cannot mount tmpfs");
            continue;
        }
        const fs::path saves = point / "saves";
        const fs::path file = saves / kSaveFileName;
        fs::create_directories(saves);
        WriteBytes(file, SaveContent(kOldDialog));
        const fs::path filler = point / "filler";
        switch (trial.fill) {
            case Fill::Everything:
                FillDisk(filler);
                break;
            case Fill::AllButOnePage:
                FillDisk(filler);
                fs::resize_file(filler, fs::file_size(filler) -
                                            std::min<std::uintmax_t>(fs::file_size(filler), 4096));
                break;
            case Fill::Inodes:
                FillInodes(point / "inodes");
                break;
        }
        const SaveOutcome outcome = SaveInChild(file, kNewDialog, {});
        if (trial.fill == Fill::AllButOnePage) {
            ExpectDoneSave(scenario, outcome, file, kNewDialog);
            continue;
        }
        ExpectRefusedSave(scenario, outcome, kFullDiskMessages, file, SaveContent(kOldDialog),
                          &messages);

        // Once there is room again, the next save goes through.
        scenario.BeginTrial(std::string(trial.label) + ", then room made");
        std::error_code error;
        fs::remove_all(filler, error);
        fs::remove_all(point / "inodes", error);
        ExpectDoneSave(scenario, SaveInChild(file, kNewDialog, {}), file, kNewDialog);
    }
}

// A file size limit cuts the write at an exact byte; SIGXFSZ is ignored so
// that the write fails with EFBIG instead of killing the process.
void FileSizeLimitTrials(Scenario& scenario, const fs::path& saves,
                         std::map<std::string, int>& messages) {
    const fs::path file = saves / kSaveFileName;
    const auto size = static_cast<rlim_t>(SaveContent(kNewDialog).size());
    const std::pair<const char*, rlim_t> limits[] = {
        {"0 bytes", 0},
        {"3 bytes", 3},
        {"half the save", size / 2},
        {"all but one byte", size - 1},
        {"exactly the save", size},
    };
    fs::create_directories(saves);
    for (const auto& [label, limit] : limits) {
        scenario.BeginTrial(std::string("file size limit of ") + label);
        WriteBytes(file, SaveContent(kOldDialog));
        const SaveOutcome outcome = SaveInChild(file, kNewDialog, [limit] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
                throw std::runtime_error("setrlimit failed");
            }
        });
        if (limit >= size) {
            ExpectDoneSave(scenario, outcome, file, kNewDialog);
        } else {
            ExpectRefusedSave(scenario, outcome, kFullDiskMessages, file, SaveContent(kOldDialog),
                              &messages);
        }
        RemoveStrayEntries(saves);
    }
}

void FullDiskTrials(Scenario& scenario, const fs::path& scratch, bool canMount) {
    std::map<std::string, int> messages;
    if (canMount) {
        TmpfsTrials(scenario, scratch / "tmpfs", messages);
    } else {
        scenario.Note("no tmpfs (no mounts here): file size limits only");
    }
    FileSizeLimitTrials(scenario, scratch / "limited", messages);
    std::string seen = "refusals seen:";
    for (const auto& [message, count] : messages) {
        seen += " \"" + message + "\" x" + std::to_string(count);
    }
    scenario.Note(seen);
}

// --- unwritable places -----------------------------------------------------

void UnwritableTrials(Scenario& scenario, const fs::path& scratch, bool canMount) {
    const std::vector<std::string> cannotCreate = {"Unable to create file"};
    const std::string oldBytes = SaveContent(kOldDialog);
    const bool root = geteuid() == 0;

    {
        scenario.BeginTrial("save.ini is a folder");
        const fs::path saves = scratch / "folder-named-save";
        const fs::path file = saves / kSaveFileName;
        fs::create_directories(file);
        WriteBytes(file / "keep.txt", "kept");
        const SaveOutcome outcome = SaveInChild(file, kNewDialog, {});
        ExpectRefusedSave(scenario, outcome, cannotCreate, file, std::nullopt);
        if (!fs::is_directory(file) || ReadBytes(file / "keep.txt") != "kept") {
            scenario.Fail("the folder named save.ini was changed");
        }
        scenario.Note("save.ini as a folder: \"" + outcome.error + "\"");
    }
    {
        scenario.BeginTrial("the folder part of the path is a file");
        const fs::path saves = scratch / "file-as-folder";
        fs::create_directories(saves);
        WriteBytes(saves / "blocker", "kept");
        const SaveOutcome outcome = SaveInChild(saves / "blocker" / kSaveFileName, kNewDialog, {});
        ExpectRefusedSave(scenario, outcome, {"Could not create directory"},
                          saves / "blocker" / kSaveFileName, std::nullopt);
        if (StrayEntries(saves) != std::vector<std::string>{"blocker"} ||
            ReadBytes(saves / "blocker") != "kept") {
            scenario.Fail("the file in the way was changed");
        }
    }
    if (canMount) {
        scenario.BeginTrial("read-only folder (bind mount)");
        const fs::path saves = scratch / "read-only";
        const fs::path file = saves / kSaveFileName;
        fs::create_directories(saves);
        WriteBytes(file, oldBytes);
        Mounted readOnly = MountReadOnlyBind(saves);
        if (!readOnly) {
            scenario.Fail("cannot make a read-only bind mount");
        } else {
            const SaveOutcome outcome = SaveInChild(file, kNewDialog, {});
            ExpectRefusedSave(scenario, outcome, cannotCreate, file, oldBytes);
            scenario.Note("read-only folder: \"" + outcome.error + "\"");
        }
    }
    // The folder alone stands in the way: save.ini itself may be written, or
    // does not exist yet.
    for (const bool firstSave : {false, true}) {
        scenario.BeginTrial(firstSave ? "first save into a folder the saving user may not write"
                                      : "folder the saving user may not write");
        const fs::path saves = scratch / (firstSave ? "not-writable-empty" : "not-writable");
        const fs::path file = saves / kSaveFileName;
        fs::create_directories(saves);
        std::optional<std::string> before;
        if (!firstSave) {
            WriteBytes(file, oldBytes);
            fs::permissions(file, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                      ~fs::perms::others_exec);
            before = oldBytes;
        }
        const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(saves, root ? readOnly | fs::perms::owner_write : readOnly);
        const SaveOutcome outcome =
            SaveInChild(file, kNewDialog, root ? std::function<void()>(BecomeNobody) : nullptr);
        ExpectRefusedSave(scenario, outcome, cannotCreate, file, before);
        scenario.Note(std::string(root ? "as nobody" : "without write permission") + ", " +
                      (firstSave ? "first save" : "folder") + ": \"" + outcome.error + "\"");
        fs::permissions(saves, fs::perms::owner_all, fs::perm_options::add);
    }
    {
        scenario.BeginTrial("save.ini the saving user may not write");
        const fs::path saves = scratch / "file-not-writable";
        const fs::path file = saves / kSaveFileName;
        fs::create_directories(saves);
        WriteBytes(file, oldBytes);
        fs::permissions(saves, fs::perms::all);
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const SaveOutcome outcome =
            SaveInChild(file, kNewDialog, root ? std::function<void()>(BecomeNobody) : nullptr);
        ExpectRefusedSave(scenario, outcome, cannotCreate, file, oldBytes);
        scenario.Note(std::string(root ? "as nobody" : "without write permission") +
                      ", read-only save.ini: \"" + outcome.error + "\"");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    bool noMount = false;
    std::uint32_t seed = std::random_device()();
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        if (argument == "--quick") {
            quick = true;
        } else if (argument == "--no-mount") {
            noMount = true;
        } else if (argument == "--seed" && k + 1 < argc) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++k], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--no-mount] [--seed N]\n", argv[0]);
            return 2;
        }
    }
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    const auto started = std::chrono::steady_clock::now();

    int failures = 0;
    try {
        const bool canMount = !noMount && EnterPrivateMounts();
        ScratchFolder scratch;

        Mounted ext4;
        fs::path killFolder = scratch.Path() / "plain";
        if (canMount) {
            ext4 = MountExt4Loop(scratch.Path(), scratch.Path() / "ext4");
            if (ext4) {
                killFolder = scratch.Path() / "ext4";
            }
        }
        fs::create_directories(killFolder);
        Scenario kills(std::string("kill -9 during save (") +
                       (ext4 ? "ext4 loop mount" : "temporary folder") + ")");
        Figures figures;
        KillTrials(kills, killFolder, quick ? 100 : 300, random, figures);
        kills.Print();

        Scenario race("two players saving into one folder");
        RaceTrials(race, killFolder / "race", 200, figures);
        race.Print();
        ext4.Unmount();

        Scenario fullDisk("full disk");
        FullDiskTrials(fullDisk, scratch.Path(), canMount);
        fullDisk.Print();

        Scenario unwritable("unwritable save");
        UnwritableTrials(unwritable, scratch.Path(), canMount);
        unwritable.Print();

        failures = kills.Failures() + race.Failures() + fullDisk.Failures() + unwritable.Failures();
        std::printf("torn saves: %d\n", figures.tornSaves);
        std::printf("race: %d rounds, %d with a torn, lost or failed save\n", figures.raceRounds,
                    figures.raceFailures);
        std::printf("temporary files left behind after the next save: %d\n", figures.leftBehind);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "save_fault_stress: %s\n", error.what());
        return 2;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("%s in %.1f s\n", failures == 0 ? "all passed" : "FAILED", took.count());
    return failures == 0 ? 0 : 1;
}
