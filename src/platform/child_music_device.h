#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/music_supervisor.h"
#include "presentation/music_device.h"

// The file name of the music program.
inline constexpr const char* kMusicProgramName = "quillmere-music";

// Where the music program of an executable in executableFolder lies: beside
// it in the build tree, or in the installed tree's folder for the player's
// own programs relative to it (../lib/quillmere from bin/). The first of the
// two that exists; the one beside the executable when neither does.
std::string MusicProgramPath(const std::string& executableFolder);

// The player's music device: the music is opened, decoded and played by the
// music program, a process of its own, so that a music file that crashes or
// hangs a decoder costs only that music (see music_supervisor.h). No call
// waits for the program: each queues a request and returns, and every result
// is ignored, as the music channel wants.
class ChildMusicDevice : public MusicDevice {
  public:
    // Far longer than any request takes on a file within the size limit; a
    // program that takes longer has hung.
    static constexpr std::chrono::milliseconds kAnswerLimit{3000};

    explicit ChildMusicDevice(std::string program = DefaultProgramPath(),
                              MusicSupervisor::Report report = ReportOnStandardError,
                              std::chrono::milliseconds answerLimit = kAnswerLimit);
    ~ChildMusicDevice() override;
    ChildMusicDevice(const ChildMusicDevice&) = delete;
    ChildMusicDevice& operator=(const ChildMusicDevice&) = delete;

    // Opens the path, relative to the working directory at the time of the
    // call; false only for a path too long to send.
    bool Open(const std::string& path) override;
    void Play() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Close() override;

    // Starts the program now, if none runs: its audio device opens while the
    // player goes on.
    void Prepare();

    // For tests and measurements, which may wait up to `limit`: whether
    // music is audible now; nothing when the program does not answer.
    std::optional<bool> Audible(std::chrono::milliseconds limit);
    // When the program answered the last request, once all are settled;
    // nothing when the last was not answered.
    std::optional<MusicSupervisor::Clock::time_point> WaitForAnswers(
        std::chrono::milliseconds limit);
    // The running program's process id, or 0.
    pid_t ProgramId() const;

    static std::string DefaultProgramPath();
    static void ReportOnStandardError(const std::string& line);

  private:
    MusicSupervisor& Supervisor();
    std::uint64_t Queue(MusicRequest request);

    std::string program_;
    MusicSupervisor::Report report_;
    std::chrono::milliseconds answerLimit_;
    // Made at the first use: a player that never plays music starts no thread.
    std::unique_ptr<MusicSupervisor> supervisor_;
};
