#pragma once

#include <QtGlobal>

#include <cstdio>
#include <string>

// Keeps what a picture decoder says while it lives off standard error, and
// collects it for the finding instead: Qt's own log lines and what the
// decoding libraries write to standard error themselves (libpng's "libpng
// error: ..."). One capture at a time, single-threaded.
class DecoderMessages {
  public:
    DecoderMessages();
    ~DecoderMessages();
    DecoderMessages(const DecoderMessages&) = delete;
    DecoderMessages& operator=(const DecoderMessages&) = delete;

    // Ends the capture and gives its lines, joined by "; ".
    std::string Finish();

  private:
    std::string text_;
    QtMessageHandler previousHandler_ = nullptr;
    int savedError_ = -1;
    std::FILE* caught_ = nullptr;
    bool finished_ = false;
};
