#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "check/map_focus.h"
#include "check/story_check.h"

// How a map of this many dialogs is laid out: the engine and the graph
// attributes that keep it within seconds.
struct MapLayout {
    const char* engine = "dot";
    // Attribute name and value pairs for the graph.
    std::vector<std::pair<const char*, const char*>> graphAttributes;
};

// The map was asked for but cannot be made or written; the findings stand.
class MapNotWritten : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

MapLayout MapLayoutFor(std::size_t dialogs);

// Writes the story map to path: an SVG laid out by Graphviz's libraries when
// the path ends in ".svg", the DOT text otherwise. Nodes are dialogs, edges
// answers with their text as tooltip; dialog 0, endings, unreachable and
// trapped dialogs and dialogs with errors are marked, with a legend, and a
// dialog's tooltip holds its findings. An answer to a dialog that is not in
// the story leads to a red "missing N" node. With a focus, only the dialogs
// around it are drawn. Raises MapNotWritten when the map cannot be laid out,
// drawn or written (with the system's reason), std::runtime_error when the
// focus is not a dialog of the story.
void WriteStoryMap(const StoryCheck& check, const std::string& path,
                   const std::optional<MapFocus>& around = std::nullopt);
