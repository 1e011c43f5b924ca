#include "presentation/media_names.h"

#include <filesystem>

#include "story/text_encoding.h"

std::string MediaPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

namespace {

// On Windows a backslash separates too, and "x:" names a drive; elsewhere
// both are ordinary bytes of a file name.
#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

bool NamesADrive([[maybe_unused]] std::string_view name) {
#ifdef _WIN32
    return name.size() >= 2 && name[1] == ':';
#else
    return false;
#endif
}

}  // namespace

bool IsSafeMediaName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos || !IsValidUtf8(name)) {
        return false;
    }
    if ((!name.empty() && kSeparators.find(name.front()) != std::string_view::npos) ||
        NamesADrive(name)) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of(kSeparators, start);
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
    std::error_code error;
    return std::filesystem::is_regular_file(MediaPath(folder, name), error);
}

std::string NotFoundEntry(std::string_view name) {
    std::string entry = "\r\nFile ";
    entry += name;
    entry += " not found!";
    return entry;
}
