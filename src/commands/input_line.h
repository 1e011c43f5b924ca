#pragma once

#include <string>

// The one-line command input, in UTF-8.
class InputLine {
  public:
    virtual ~InputLine() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};
