/*
 * Builds media paths below a folder and screens media names: MediaFileExists asks the file system
 * only after IsSafeMediaName accepts the name, and NotFoundEntry gives the line shown when a file
 * is missing.
 */
#include "presentation/media_names.h"

#include "story/file_io.h"
#include "story/text_encoding.h"

std::string MediaPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

bool IsSafeMediaName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos || !IsValidUtf8(name)) {
        return false;
    }
    // Only a slash separates: a backslash and a colon are ordinary bytes of
    // a file name.
    if (!name.empty() && name.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    // Each slash-separated part is checked: for "a/../b" the parts are "a", ".." and "b", and the
    // second rejects the name. The bound <= size still visits the empty last part after a trailing
    // slash.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool MediaFileExists(std::string_view folder, std::string_view name) {
    if (!IsSafeMediaName(name)) {
        return false;
    }
    return IsRegularFile(MediaPath(folder, name));
}

std::string NotFoundEntry(std::string_view name) {
    std::string entry = "\r\nFile ";
    entry += name;
    entry += " not found!";
    return entry;
}
