#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <vector>

#include "story/dialog.h"

// The story file read before the window is built, so that the first dialog's
// picture can be decoded while the controls are made. Whatever reading the
// file raised is raised again when the window's creation handler takes the
// story, where the handler would have read it.
class StoryAtStart {
  public:
    // Reads the story file of the working directory now.
    StoryAtStart();

    // The picture the first dialog shows at once, if its file is there.
    std::vector<QString> FirstPictures() const;
    // The dialog table, or nothing when there is no story file; raises what
    // reading the file raised. Only once.
    std::optional<DialogTable> Take();

  private:
    std::optional<DialogTable> dialogs_;
    std::exception_ptr error_;
};
