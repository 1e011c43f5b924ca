#pragma once

#include <string>

// The folder of the story a command line names: a folder holding game.ini, or
// that game.ini itself. Raises std::runtime_error with a one-line message
// naming the argument when it is neither.
std::string StoryFolderOf(const std::string& argument);
