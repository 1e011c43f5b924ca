#pragma once

#include <iosfwd>
#include <string>

// File: dialogs numbered by their place in the file. Reading: dialog 0, then
// the dialogs in the order answers reach them (breadth first), then the
// unreachable ones in file order, with the sections moved to match.
enum class RenumberOrder { File, Reading };

struct RenumberRequest {
    RenumberOrder order = RenumberOrder::File;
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
