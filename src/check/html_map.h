#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/map_drawing.h"
#include "check/story_check.h"

// The story map as one page for a browser, needing no network and no other
// file: the drawing of the parts (their dialogs are the elements
// "dialog<N>"), a search by number or by words of a message, zoom and
// pan, the unreachable, trapped and erroneous dialogs with links to them, and
// an index of the dialogs each part holds. The story's text reaches the page
// only as JSON data that the page's script puts into the document as text.
std::string HtmlMapPage(const StoryCheck& check, const std::vector<std::vector<std::size_t>>& parts,
                        const MapDrawing& drawing);
