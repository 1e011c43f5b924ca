#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A folder of its own under the temporary folder for one fuzzing process,
// made on first use and removed when the process ends normally.
inline const std::filesystem::path& FuzzFolder() {
    static const std::filesystem::path folder = [] {
        std::random_device seed;
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("quillmere-fuzz-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzFolder(), ignored);
        });
        return path;
    }();
    return folder;
}
