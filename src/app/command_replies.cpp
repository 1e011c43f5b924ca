/*
 * Collects the entries appended to the text pane since its last clearing, and on Finish joins them
 * into one reply for every listener, then starts afresh.
 */
#include "app/command_replies.h"

void CommandReplies::Listen(Listener listener) {
    listeners_.push_back(std::move(listener));
}

void CommandReplies::Cleared() {
    entries_.clear();
}

void CommandReplies::Appended(const QString& entry) {
    entries_.append(entry);
}

void CommandReplies::Finish() {
    const QString reply = entries_.join(u'\n').trimmed();
    entries_.clear();
    if (reply.isEmpty()) {
        return;
    }
    for (const Listener& listener : listeners_) {
        listener(reply);
    }
}
