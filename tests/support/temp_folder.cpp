/*
 * Creates a randomly named folder under the system temporary folder and deletes it, with
 * everything in it, when the object is destroyed. WorkIn makes it the working directory and
 * records the previous one the first time it is called, so the destructor can switch back before
 * deleting. Write and Read take names relative to the folder.
 */
#include "temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("quillmere-test-" + std::to_string(random()));
        // create_directory returns false when the name already exists, so a clash just draws
        // another random name, for up to 100 tries.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Switch back before deleting so the process is not left inside a removed folder; errors go to
    // an error_code because a destructor must not throw.
    if (!previousWorkingDirectory_.empty()) {
        fs::current_path(previousWorkingDirectory_, ignored);
    }
    fs::remove_all(path_, ignored);
}

void TempFolder::WorkIn() {
    // Only the first call records the directory; a later call would otherwise record the temporary
    // folder itself.
    if (previousWorkingDirectory_.empty()) {
        previousWorkingDirectory_ = fs::current_path();
    }
    fs::current_path(path_);
}

fs::path TempFolder::Write(const std::string& relativeName, std::string_view bytes) const {
    fs::path file = path_ / relativeName;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}

std::string TempFolder::Read(const std::string& relativeName) const {
    std::ifstream in(path_ / relativeName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
