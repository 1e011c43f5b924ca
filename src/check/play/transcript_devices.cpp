/*
 * Stands in for the player's music device and video launcher, turning what a listener would hear
 * or see into event-log entries. The music device tracks Silent, Playing and Paused so that pause,
 * resume and stop log only real changes of state; the launcher logs each video by name and opens
 * nothing.
 */
#include "check/play/transcript_devices.h"

#include <filesystem>
#include <string_view>

#include "platform/video_type.h"
#include "story/file_io.h"

namespace {

// The name below folder/ that path ends in, or the whole path.
std::string NameBelow(std::string_view path, std::string_view folderPrefix) {
    // "music/theme.ogg" with "music/" gives "theme.ogg".
    if (path.starts_with(folderPrefix)) {
        path.remove_prefix(folderPrefix.size());
    }
    return std::string(path);
}

}  // namespace

bool TranscriptMusicDevice::Open(const std::string& path) {
    // A failed open clears the name, so a later Play logs nothing rather than replaying the
    // previous file.
    if (!IsRegularFile(path)) {
        openName_.clear();
        return false;
    }
    openName_ = NameBelow(path, "music/");
    return true;
}

void TranscriptMusicDevice::Play() {
    // With nothing open, Play neither logs nor changes state.
    if (openName_.empty()) {
        return;
    }
    // Play while already playing logs a new start.
    state_ = State::Playing;
    events_.MusicStarted(openName_);
}

void TranscriptMusicDevice::Pause() {
    if (state_ == State::Playing) {
        state_ = State::Paused;
        events_.MusicPaused();
    }
}

void TranscriptMusicDevice::Resume() {
    // Resume logs only after a Pause; from Silent it does nothing.
    if (state_ == State::Paused) {
        state_ = State::Playing;
        events_.MusicResumed();
    }
}

void TranscriptMusicDevice::Stop() {
    if (state_ != State::Silent) {
        state_ = State::Silent;
        events_.MusicStopped();
    }
}

bool TranscriptLauncher::IsVideo(const std::string& absolutePath) {
    return IsVideoFile(absolutePath);
}

void TranscriptLauncher::OpenAndWait(const std::string& absolutePath) {
    std::error_code error;
    // The current-path error is ignored. "<cwd>/video/intro.mp4" is logged as "intro.mp4"; a path
    // outside that folder is logged whole.
    const std::string folder = std::filesystem::current_path(error).string() + "/video/";
    events_.Video(NameBelow(absolutePath, folder));
}
