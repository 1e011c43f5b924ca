#pragma once

#include <string>
#include <string_view>

// What the commands caused besides the text pane, in order, one bracketed
// line each: pictures shown, music started, stopped, paused and resumed,
// videos opened and errors that the window would have put in an error box.
// Music that is stopped only to be replaced by new music shows as the new
// music alone.
class EventLog {
  public:
    void Picture(std::string_view name);
    void MusicStarted(std::string_view name);
    // Held back until the next event or Take(), so that a replacement hides it.
    void MusicStopped() { stopPending_ = true; }
    void MusicPaused();
    void MusicResumed();
    void Video(std::string_view name);
    void Error(std::string_view message);

    // The lines since the last call.
    std::string Take();

  private:
    void Add(std::string_view kind, std::string_view detail);
    void SettleStop();

    std::string lines_;
    bool stopPending_ = false;
};
