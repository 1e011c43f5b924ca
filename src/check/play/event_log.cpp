/*
 * Collects bracketed event lines in order for Take to hand over. A music stop is held back, so a
 * MusicStarted straight after it drops the stop, while any other event or Take writes it first.
 * Example: a stop, then "b.ogg" logs only "[music b.ogg]", but a stop then a picture logs "[music
 * stop]" before the picture.
 */
#include "check/play/event_log.h"

#include <utility>

#include "check/terminal_text.h"

void EventLog::Picture(std::string_view name) {
    Add("picture", name);
}

void EventLog::MusicStarted(std::string_view name) {
    // A new tune cancels a pending stop rather than writing it.
    stopPending_ = false;
    Add("music", name);
}

void EventLog::MusicPaused() {
    Add("music", "pause");
}

void EventLog::MusicResumed() {
    Add("music", "resume");
}

void EventLog::Video(std::string_view name) {
    Add("video", name);
}

void EventLog::Error(std::string_view message) {
    Add("error", message);
}

std::string EventLog::Take() {
    SettleStop();
    // Leaves lines_ empty and returns what it held.
    return std::exchange(lines_, {});
}

void EventLog::SettleStop() {
    if (stopPending_) {
        stopPending_ = false;
        lines_ += "[music stop]\n";
    }
}

void EventLog::Add(std::string_view kind, std::string_view detail) {
    SettleStop();
    lines_ += '[';
    lines_ += kind;
    lines_ += ' ';
    // An event stays on its one line whatever its text holds.
    lines_ += TerminalText(detail);
    lines_ += "]\n";
}
