/*
 * Command-line front end: reads a dialog count and an output path, writes the story and prints its
 * four counts, exiting 2 on bad arguments, 1 when writing fails and 0 otherwise.
 */
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "story_generator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIALOGS OUTPUT\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long long dialogs = std::strtoll(argv[1], &end, 10);
    // An empty number, trailing characters such as "12x" and negative counts are all refused.
    if (end == argv[1] || *end != '\0' || dialogs < 0) {
        std::fprintf(stderr, "%s: not a number of dialogs: %s\n", argv[0], argv[1]);
        return 2;
    }
    try {
        const GeneratedStory story = GenerateStory(dialogs, argv[2]);
        std::printf("%lld dialogs, %lld bytes, %lld lines, %lld values\n",
                    static_cast<long long>(story.dialogs), static_cast<long long>(story.bytes),
                    static_cast<long long>(story.lines), static_cast<long long>(story.values));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
