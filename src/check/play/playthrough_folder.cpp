#include "check/play/playthrough_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "commands/save_game.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<int, 2> kEndingSignals = {SIGTERM, SIGINT};

// What the handler needs, set before it is installed and kept until it is
// gone: a signal handler may read nothing that is freed or being changed.
char removedFolder[PATH_MAX];
std::array<struct sigaction, kEndingSignals.size()> previousActions;
std::array<bool, kEndingSignals.size()> handled;
bool armed = false;

// Removes the files in the folder and the folder, with system calls only, as
// a signal handler may. Removing entries while listing them may hide others
// from the listing: it lists again until nothing is left to remove.
void RemoveFolderFromHandler() {
    const int folder = open(removedFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(struct dirent64) char entries[4096];
        for (bool removed = true; removed;) {
            removed = false;
            lseek(folder, 0, SEEK_SET);
            for (ssize_t got; (got = getdents64(folder, entries, sizeof entries)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
                        unlinkat(folder, name, 0) == 0) {
                        removed = true;
                    }
                }
            }
        }
        close(folder);
    }
    rmdir(removedFolder);
}

void OnEndingSignal(int signal) {
    const int saved = errno;
    RemoveFolderFromHandler();
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
        if (kEndingSignals[k] == signal) {
            sigaction(signal, &previousActions[k], nullptr);
        }
    }
    // Pending until the handler returns, then handled as before.
    raise(signal);
    errno = saved;
}

// Whether the folder is now removed on a signal.
bool RemoveOnSignal(const fs::path& folder) {
    const std::string path = folder.string();
    if (armed || path.size() >= sizeof removedFolder) {
        return false;
    }
    std::memcpy(removedFolder, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
        sigaction(kEndingSignals[k], nullptr, &previousActions[k]);
        handled[k] = previousActions[k].sa_handler != SIG_IGN;
        if (handled[k]) {
            sigaction(kEndingSignals[k], &action, nullptr);
        }
    }
    armed = true;
    return true;
}

void KeepOnSignal() {
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
        if (handled[k]) {
            sigaction(kEndingSignals[k], &previousActions[k], nullptr);
        }
    }
    armed = false;
}

}  // namespace

PlaythroughFolder::PlaythroughFolder() {
    std::error_code error;
    for (const fs::path& parent : {fs::path("/dev/shm"), fs::temp_directory_path(error)}) {
        std::string pattern = (parent / "quillmere-play-XXXXXX").string();
        if (!parent.empty() && ::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            removedOnSignal_ = RemoveOnSignal(path_);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder: " +
                             std::string(std::strerror(errno)));
}

PlaythroughFolder::~PlaythroughFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    if (removedOnSignal_) {
        KeepOnSignal();
    }
}

std::string PlaythroughFolder::SaveFile() const {
    return (path_ / kSaveFileName).string();
}
