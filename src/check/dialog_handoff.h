#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "check/media_check.h"
#include "story/dialog.h"

// The dialogs of a story handed, as they are read, from the thread that reads
// the story file to the one that checks them. Each dialog stays in place in
// the table being read; what the reading thread writes before handing a
// dialog over is seen by the checking thread when it takes it.
class DialogHandoff {
  public:
    // The reading thread, before the first dialog: the table's length, and
    // the media check that the dialogs' checks use until the reading thread
    // has waited for the checking thread to end.
    void Begin(std::size_t count, MediaCheck& media);
    // The reading thread: the next dialog. later: whether its check is left
    // to the reading thread, once the checking thread has ended.
    void Add(const TdialogClass& dialog, bool later);
    // The reading thread: no more dialogs come, also when the reading stopped
    // short. Any number of times.
    void End();

    // The checking thread: waits for Begin and gives the table's length, or
    // nothing when the reading ended without it.
    std::optional<std::size_t> WaitForBegin();
    MediaCheck& Media() const { return *media_; }
    // The checking thread: hands each dialog added that is not left for later
    // to check, in order, as it comes, until End.
    void ForEachAdded(const std::function<void(const TdialogClass&)>& check);

  private:
    static constexpr std::uint64_t kEnded = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kBegun = std::uint64_t{1} << 62;
    static constexpr std::uint64_t kAddedMask = kBegun - 1;
    // The checking thread is woken once for so many dialogs: it takes them in
    // runs, and the reading thread seldom calls the system.
    static constexpr std::size_t kWakeEvery = 256;

    std::uint64_t WaitWhile(std::uint64_t seen);

    // The threads share no cache line but the one of the dialogs added, with
    // the bits above, which changes with each dialog.
    static constexpr std::size_t kCacheLine = 64;
    alignas(kCacheLine) std::atomic<std::uint64_t> state_{0};
    // Written before Begin hands them over, then only read.
    alignas(kCacheLine) std::size_t count_ = 0;
    MediaCheck* media_ = nullptr;
    struct Added {
        const TdialogClass* dialog = nullptr;
        bool later = false;
    };
    std::vector<Added> added_;
};
