#pragma once

#include <string>

#include "check/story_check.h"

// How a map of this many dialogs is laid out: the engine and the graph
// attributes that keep it within seconds.
struct MapLayout {
    const char* engine = "dot";
    // Attribute name and value pairs for the graph.
    std::vector<std::pair<const char*, const char*>> graphAttributes;
};

MapLayout MapLayoutFor(std::size_t dialogs);

// Writes the story map to path: an SVG laid out by Graphviz's libraries when
// the path ends in ".svg", the DOT text otherwise. Nodes are dialogs, edges
// answers; dialog 0, endings, unreachable and trapped dialogs and dialogs
// with errors are marked, with a legend. Raises std::runtime_error when the
// map cannot be laid out or written.
void WriteStoryMap(const StoryCheck& check, const std::string& path);
