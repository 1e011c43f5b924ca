#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the presenter and the commands see of the window. Text is UTF-8.
class Screen {
  public:
    virtual ~Screen() = default;
    // Empties the text pane; the view returns to the top.
    virtual void ClearText() = 0;
    // Adds the entry and a line break at the end of the text pane; CR LF inside
    // the entry are line breaks.
    virtual void AppendEntry(std::string_view entry) = 0;
    // Replaces the picture pane's picture by the file at path, or raises and
    // keeps the old one.
    virtual void LoadPicture(const std::string& path) = 0;
    // The paths for LoadPicture that the dialogs after this one may need: at
    // most four, none of them the picture on screen. A hint the screen may use
    // to prepare them; by default it is ignored.
    virtual void PicturesMayFollow(const std::vector<std::string>& /*paths*/) {}
};
