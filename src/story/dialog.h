#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "story/huge_pages.h"

// One dialog of the story, exactly as the story file gives it.
class TdialogClass {
  public:
    std::string message;
    std::string firstAnswer;
    std::string secondAnswer;
    std::string thirdAnswer;
    std::string fourthAnswer;
    std::string image;
    std::string music;
    std::string video;
    std::int32_t id = 0;
    std::int32_t firstDirection = 0;
    std::int32_t secondDirection = 0;
    std::int32_t thirdDirection = 0;
    std::int32_t fourthDirection = 0;
    bool prevMusicStop = false;
};

// Entry j holds dialog j; the table is filled once when the story loads. A
// large story's table lies in huge pages.
using DialogTable = std::vector<TdialogClass, HugePageAllocator<TdialogClass>>;
