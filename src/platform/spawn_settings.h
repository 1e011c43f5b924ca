#pragma once

#include <spawn.h>

// What a program started by the player inherits: descriptors above stderr
// only when asked for, and no signal blocked or ignored.

inline constexpr int kFirstPrivateDescriptor = 3;

class SpawnFileActions {
  public:
    SpawnFileActions();
    ~SpawnFileActions();
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // Each returns 0 or an error number; after an error the rest do nothing.
    // The actions run in the order they were added.
    int Duplicate(int from, int to);
    int OpenDevNull(int descriptor, int flags);
    int ChangeDirectory(const char* path);
    // Every descriptor from first upward is closed in the child, whether or
    // not it carries FD_CLOEXEC.
    int CloseDescriptorsFrom(int first);

    const posix_spawn_file_actions_t* Get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
    int error_;
};

class SpawnAttributes {
  public:
    SpawnAttributes();
    ~SpawnAttributes();
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The program starts with no signal blocked and every signal at its
    // default action, whatever the player blocks or ignores.
    int DefaultSignals();

    const posix_spawnattr_t* Get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
    int error_;
};
