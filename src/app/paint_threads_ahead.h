#pragma once

#include <thread>

// Starts Qt's painting threads before the window's first paint. Qt shares out
// large gradient fills and picture draws among threads of its own, which it
// starts when they are first needed: otherwise on the window's thread, in the
// middle of its first paint (the text pane's scroll bar, the picture). A small
// gradient painted on a thread of the player's own starts them there, while
// the window is built.
class PaintThreadsAhead {
  public:
    // Needs the application object.
    PaintThreadsAhead();
    // Waits for the painting to end.
    ~PaintThreadsAhead();
    PaintThreadsAhead(const PaintThreadsAhead&) = delete;
    PaintThreadsAhead& operator=(const PaintThreadsAhead&) = delete;

    // Returns once Qt's painting threads have been started; at once after the
    // first call.
    void Wait();

  private:
    std::thread painter_;
};
