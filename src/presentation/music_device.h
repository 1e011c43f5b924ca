#pragma once

#include <string>

// One background-music slot. Every failure is ignored: an operation that
// cannot be done leaves the device silent and does nothing else.
class MusicDevice {
  public:
    virtual ~MusicDevice() = default;
    // Opens the file at path into the slot; false when it cannot be opened.
    virtual bool Open(const std::string& path) = 0;
    // Plays the open file once from its start.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};
