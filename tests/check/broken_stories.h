#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

// Stories with one fault each and the checker's report of them, shared by the
// checker's tests and the language server's.
struct BrokenStory {
    const char* name;
    std::string story;
    // Media files below the story folder; "PNG" stands for a real PNG file.
    std::vector<std::pair<std::string, std::string>> media;
    // The text report, with the file named game.ini.
    std::string expected;
};

// Each with one fault of its own.
const std::vector<BrokenStory>& OneFaultEach();
// What the author meant and the reader does otherwise.
const std::vector<BrokenStory>& WhatTheAuthorMeant();
// The two tables together.
std::vector<BrokenStory> BrokenStories();

// The story file and its media, written into the folder.
void WriteBrokenStory(const BrokenStory& story, const TempFolder& folder);

// A small picture file in the given Qt format.
std::string PictureBytes(const char* format);
