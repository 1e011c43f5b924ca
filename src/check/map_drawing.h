#pragma once

#include <string>
#include <vector>

// One part of the map laid out and drawn: its <svg> element, sized in points,
// and where it stands in the whole map.
struct DrawnPart {
    std::string svg;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The legend and the parts side by side in rows.
struct MapDrawing {
    std::vector<DrawnPart> parts;
    double width = 0;
    double height = 0;
};
