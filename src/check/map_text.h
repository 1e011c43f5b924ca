#pragma once

#include <string>

// A story's text as the map carries it. Graphviz reads its own escapes in
// labels and tooltips: a backslash followed by N, G, E, T, H or L names the
// object, graph or edge, any other backslash is taken away, and an entity such
// as &amp; is passed on to the SVG as markup. These forms keep the author's
// text as written.

// The text without the characters an XML file cannot hold: U+FFFE, U+FFFF and
// the C0 controls other than tab and line feed.
std::string XmlSafe(const std::string& text);

// A node or edge label: Graphviz reads its escapes once.
std::string GraphvizLabel(const std::string& text);

// A tooltip: Graphviz reads its escapes in two passes, so each backslash is
// written four times.
std::string GraphvizTooltip(const std::string& text);
