// Arbitrary bytes as the story file: loading must survive them, a walk that
// follows every direction the story gives must stay inside the table, and the
// authors' checker must agree with the loader and place every finding on a
// line of the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "check/story_check.h"
#include "fuzz_folder.h"
#include "story/story_loader.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "story check failed: %s\n", what);
        std::abort();
    }
}

// The dialog an answer leads to, or nothing when it leads nowhere or outside
// the table, which the player must refuse.
const TdialogClass* Follow(const DialogTable& dialogs, std::int32_t direction) {
    if (direction <= 0 || static_cast<std::size_t>(direction) >= dialogs.size()) {
        return nullptr;
    }
    return &dialogs[static_cast<std::size_t>(direction)];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(FuzzFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(kStoryFileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Require(static_cast<bool>(file), "the story file is written");
    }
    const std::optional<DialogTable> dialogs = LoadStory();
    Require(dialogs.has_value(), "an existing story file gives a table");
    for (std::size_t j = 0; j < dialogs->size(); ++j) {
        const TdialogClass& dialog = (*dialogs)[j];
        Require(dialog.id == static_cast<std::int32_t>(j), "each dialog's id is its index");
        for (const std::int32_t direction : {dialog.firstDirection, dialog.secondDirection,
                                             dialog.thirdDirection, dialog.fourthDirection}) {
            if (const TdialogClass* next = Follow(*dialogs, direction)) {
                Require(next->id == direction, "a direction leads to its own dialog");
            }
        }
    }
    const StoryCheck check = CheckStory(".", {});
    Require(check.dialogs.size() == dialogs->size(), "the checker reads the loader's table");
    Require(check.graph.reachable.size() == dialogs->size(), "the graph covers the table");
    const std::size_t lineEnds = static_cast<std::size_t>(std::count(data, data + size, '\n') +
                                                          std::count(data, data + size, '\r'));
    for (const Finding& finding : check.findings) {
        Require(finding.line >= 1 && finding.line <= lineEnds + 1, "a finding is on a line");
    }
    return 0;
}
