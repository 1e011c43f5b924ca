/*
 * Wraps posix_spawn file actions and attributes so calls can be chained. Each object keeps its
 * first error, and every later call does nothing and returns it. Closing descriptors from a number
 * uses glibc's closefrom action on glibc 2.34 or later, and otherwise lists /proc/self/fd and adds
 * one close per descriptor.
 */
#include "platform/spawn_settings.h"

#include <fcntl.h>
#include <signal.h>

#if !(defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34)))
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#endif

// error_ starts as init's result, so a failed init makes every later add return that error.
SpawnFileActions::SpawnFileActions() : error_(posix_spawn_file_actions_init(&actions_)) {}

SpawnFileActions::~SpawnFileActions() {
    posix_spawn_file_actions_destroy(&actions_);
}

int SpawnFileActions::Duplicate(int from, int to) {
    if (error_ == 0) {
        error_ = posix_spawn_file_actions_adddup2(&actions_, from, to);
    }
    return error_;
}

int SpawnFileActions::OpenDevNull(int descriptor, int flags) {
    if (error_ == 0) {
        error_ = posix_spawn_file_actions_addopen(&actions_, descriptor, "/dev/null", flags, 0);
    }
    return error_;
}

int SpawnFileActions::ChangeDirectory(const char* path) {
    if (error_ == 0) {
        error_ = posix_spawn_file_actions_addchdir_np(&actions_, path);
    }
    return error_;
}

int SpawnFileActions::CloseDescriptorsFrom(int first) {
    if (error_ != 0) {
        return error_;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    error_ = posix_spawn_file_actions_addclosefrom_np(&actions_, first);
#else
    std::vector<int> open;
    std::error_code listError;
    // With listError a failed listing throws nothing; no closes are added and error_ stays 0.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", listError)) {
        open.push_back(std::stoi(entry.path().filename().string()));
    }
    for (int descriptor : open) {
        // The listing's own directory descriptor is closed by now, so F_GETFD skips it and any
        // other descriptor no longer open.
        if (error_ == 0 && descriptor >= first && fcntl(descriptor, F_GETFD) != -1) {
            error_ = posix_spawn_file_actions_addclose(&actions_, descriptor);
        }
    }
#endif
    return error_;
}

SpawnAttributes::SpawnAttributes() : error_(posix_spawnattr_init(&attributes_)) {}

SpawnAttributes::~SpawnAttributes() {
    posix_spawnattr_destroy(&attributes_);
}

int SpawnAttributes::DefaultSignals() {
    if (error_ != 0) {
        return error_;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with no signal blocked and every signal at its default action; the flags
    // below make posix_spawn apply both sets.
    error_ = posix_spawnattr_setsigmask(&attributes_, &none);
    if (error_ == 0) {
        error_ = posix_spawnattr_setsigdefault(&attributes_, &all);
    }
    if (error_ == 0) {
        error_ =
            posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    return error_;
}
