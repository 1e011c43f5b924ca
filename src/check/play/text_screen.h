#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "check/play/event_log.h"
#include "presentation/screen.h"

// Decodes each picture file with the player's loader the first time it is
// shown and remembers the outcome, so that showing it again costs nothing and
// fails again with the same message.
class PictureDecoder {
  public:
    // Raises the loader's error for a picture that cannot be shown.
    void Decode(const std::string& path);

  private:
    // The loader's message for each path decoded so far; none when it loaded.
    std::map<std::string, std::optional<std::string>, std::less<>> outcomes_;
};

// The window's screen as text: the text pane as the window shows it, in UTF-8
// with LF line ends, and the pictures it shows as events.
class TextScreen : public Screen {
  public:
    TextScreen(EventLog& events, PictureDecoder& pictures) : events_(events), pictures_(pictures) {}

    void ClearText() override { pane_.clear(); }
    void AppendEntry(std::string_view entry) override;
    void LoadPicture(const std::string& path) override;

    const std::string& Pane() const { return pane_; }

  private:
    EventLog& events_;
    PictureDecoder& pictures_;
    std::string pane_;
};
