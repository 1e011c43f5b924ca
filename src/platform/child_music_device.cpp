/*
 * Carries music commands to a separate player program. Each call becomes a MusicRequest queued on
 * a MusicSupervisor, which is made on first use, so no program is started until a request, Prepare
 * or a query needs it. Commands return without waiting, while Audible and WaitForAnswers block up
 * to a limit for an answer. The program is looked for beside this executable or in an installed
 * folder relative to it.
 */
#include "platform/child_music_device.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>

#include "story/file_io.h"

namespace {

// A relative path gets the current folder in front; when the current folder cannot be read, the
// path is passed on as given.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? path : (folder / path).string();
}

}  // namespace

std::string MusicProgramPath(const std::string& executableFolder) {
    const std::string beside = executableFolder + '/' + kMusicProgramName;
    const std::string installed =
        executableFolder + '/' + QUILLMERE_PROGRAM_DIR_FROM_BIN + '/' + kMusicProgramName;
    // The installed path is chosen only when nothing regular is beside the executable and the
    // installed file exists; otherwise the path beside is returned even if no file is there.
    return !IsRegularFile(beside) && IsRegularFile(installed) ? installed : beside;
}

std::string ChildMusicDevice::DefaultProgramPath() {
    char executable[PATH_MAX];
    // readlink does not end the text with a null, so the length it returns builds the string, and
    // a failure gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) {
        return {};
    }
    const std::string path(executable, static_cast<std::size_t>(length));
    return MusicProgramPath(path.substr(0, path.find_last_of('/')));
}

void ChildMusicDevice::ReportOnStandardError(const std::string& line) {
    const std::string text = "quillmere: " + line + '\n';
    // One write, so that the line stays whole whatever else writes there.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

ChildMusicDevice::ChildMusicDevice(std::string program, MusicSupervisor::Report report,
                                   std::chrono::milliseconds answerLimit)
    : program_(std::move(program)), report_(std::move(report)), answerLimit_(answerLimit) {}

ChildMusicDevice::~ChildMusicDevice() = default;

MusicSupervisor& ChildMusicDevice::Supervisor() {
    if (!supervisor_) {
        supervisor_ = std::make_unique<MusicSupervisor>(program_, report_, answerLimit_);
    }
    return *supervisor_;
}

std::uint64_t ChildMusicDevice::Queue(MusicRequest request) {
    return Supervisor().Queue(std::move(request));
}

void ChildMusicDevice::Prepare() {
    Supervisor().StartProgram();
}

bool ChildMusicDevice::Open(const std::string& path) {
    std::string absolute = Absolute(path);
    // The limit applies to the absolute path; a longer one is refused with false, and nothing is
    // queued.
    if (absolute.size() > kMusicPathLimit) {
        return false;
    }
    Queue({MusicRequestKind::Open, std::move(absolute)});
    return true;
}

void ChildMusicDevice::Play() {
    Queue({MusicRequestKind::Play, {}});
}

void ChildMusicDevice::Pause() {
    Queue({MusicRequestKind::Pause, {}});
}

void ChildMusicDevice::Resume() {
    Queue({MusicRequestKind::Resume, {}});
}

void ChildMusicDevice::Stop() {
    Queue({MusicRequestKind::Stop, {}});
}

void ChildMusicDevice::Close() {
    Queue({MusicRequestKind::Close, {}});
}

std::optional<bool> ChildMusicDevice::Audible(std::chrono::milliseconds limit) {
    const std::uint64_t query = Queue({MusicRequestKind::Query, {}});
    const std::optional<MusicSupervisor::Outcome> outcome = Supervisor().WaitFor(query, limit);
    // The result is empty when the wait runs out, the answer is missing, or it is neither of the
    // two known answers.
    if (!outcome || !outcome->answer) {
        return std::nullopt;
    }
    if (*outcome->answer == kAnswerAudible) {
        return true;
    }
    if (*outcome->answer == kAnswerSilent) {
        return false;
    }
    return std::nullopt;
}

std::optional<MusicSupervisor::Clock::time_point> ChildMusicDevice::WaitForAnswers(
    std::chrono::milliseconds limit) {
    MusicSupervisor& supervisor = Supervisor();
    // Waits on the last request queued and returns the time its outcome came.
    const std::optional<MusicSupervisor::Outcome> outcome =
        supervisor.WaitFor(supervisor.LastQueued(), limit);
    if (!outcome || !outcome->answer) {
        return std::nullopt;
    }
    return outcome->at;
}

pid_t ChildMusicDevice::ProgramId() const {
    // The id is 0 while no supervisor has been made.
    return supervisor_ ? supervisor_->ProgramId() : 0;
}
