#pragma once

// The parts of the HTML map that do not depend on the story: its style sheet
// and its script. The script reads the story's data from the element
// "story-data" and the drawing from the element "map".
extern const char* const kHtmlMapStyle;
extern const char* const kHtmlMapScript;
