/*
 * Turns a command-line argument into a story folder. stat decides the case: a folder must hold a
 * regular game.ini, and a regular file named game.ini gives the folder taken from the text before
 * its last slash. Every other case raises an error that names the argument.
 */
#include "story/story_folder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>

#include "story/file_io.h"
#include "story/story_loader.h"

namespace {

std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // With no slash, "game.ini" names the current folder "."; a file at the root, "/game.ini",
    // gives "/".
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string StoryFolderOf(const std::string& argument) {
    struct stat status {};
    // An empty argument is reported as ENOENT because stat never runs for it.
    if (argument.empty() || ::stat(argument.c_str(), &status) != 0) {
        throw std::runtime_error(argument + ": " +
                                 std::strerror(argument.empty() ? ENOENT : errno));
    }
    if (S_ISDIR(status.st_mode)) {
        if (!IsRegularFile(argument + '/' + kStoryFileName)) {
            throw std::runtime_error(argument + ": no " + kStoryFileName + " in this folder");
        }
        return argument;
    }
    if (S_ISREG(status.st_mode) && FileNamePart(argument) == kStoryFileName) {
        return FolderPart(argument);
    }
    throw std::runtime_error(argument + ": not a story folder or its " + kStoryFileName);
}
