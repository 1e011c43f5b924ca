/*
 * Command-line wrapper that writes a branching story of DIALOGS dialogs to OUTPUT, exiting 2 on
 * wrong usage and 1 when writing fails.
 */
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "branching_story.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIALOGS OUTPUT\n", argv[0]);
        return 2;
    }
    try {
        WriteBranchingStory(std::atoll(argv[1]), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
