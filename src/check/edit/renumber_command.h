#pragma once

#include <iosfwd>
#include <string>

struct RenumberRequest {
    // Replace game.ini (and the folder's save.ini) instead of writing the
    // renumbered story to standard output.
    bool inPlace = false;
};

// quillmere-check --renumber: numbers the dialogs of storyFolder/game.ini in
// file order. The story goes to out (unless in place), what was done and why
// nothing was to err, with file names as shownFile gives the story. Returns
// the exit status: 0 renumbered or nothing to change, 1 refused (nothing
// written). Raises std::runtime_error when the story cannot be read or
// written.
int RunRenumber(const std::string& storyFolder, const std::string& shownFile,
                const RenumberRequest& request, std::ostream& out, std::ostream& err);
