/*
 * Hands dialogs from the reading thread to the checking thread through one atomic word: the top
 * bit marks End, the next bit marks Begin, and the low bits count the dialogs added. The reader
 * fills an entry of added_ and then publishes it with a release store. The checker acquires the
 * count and reads only the entries below it. Waiting uses the atomic's wait and notify.
 */
#include "check/dialog_handoff.h"

void DialogHandoff::Begin(std::size_t count, MediaCheck& media) {
    count_ = count;
    media_ = &media;
    // Sized once so entries never move while the checker reads them; Add writes the entry at the
    // current count, so at most count dialogs may be added.
    added_.resize(count);
    state_.store(kBegun, std::memory_order_release);
    state_.notify_all();
}

void DialogHandoff::Add(const TdialogClass& dialog, bool later) {
    const std::uint64_t state = state_.load(std::memory_order_relaxed);
    const std::size_t at = state & kAddedMask;
    added_[at] = {&dialog, later};
    state_.store(state + 1, std::memory_order_release);
    // Only every 256th dialog wakes the checker; End's notify wakes it for the rest.
    if ((at + 1) % kWakeEvery == 0) {
        state_.notify_all();
    }
}

void DialogHandoff::End() {
    state_.fetch_or(kEnded, std::memory_order_acq_rel);
    state_.notify_all();
}

std::uint64_t DialogHandoff::WaitWhile(std::uint64_t seen) {
    state_.wait(seen, std::memory_order_acquire);
    return state_.load(std::memory_order_acquire);
}

std::optional<std::size_t> DialogHandoff::WaitForBegin() {
    std::uint64_t state = state_.load(std::memory_order_acquire);
    while ((state & (kBegun | kEnded)) == 0) {
        state = WaitWhile(state);
    }
    if ((state & kBegun) == 0) {
        return std::nullopt;
    }
    return count_;
}

void DialogHandoff::ForEachAdded(const std::function<void(const TdialogClass&)>& check) {
    const Added* const added = added_.data();
    std::size_t next = 0;
    for (std::uint64_t state = state_.load(std::memory_order_acquire);;) {
        for (const std::size_t ready = state & kAddedMask; next < ready; ++next) {
            if (!added[next].later) {
                check(*added[next].dialog);
            }
        }
        if ((state & kEnded) != 0) {
            return;
        }
        state = WaitWhile(state);
    }
}
