#pragma once

#include <graphviz/gvc.h>

// The one Graphviz context of the process, made on first use and never freed.
// Graphviz's text layout plugin remembers the last font name it measured by
// pointer, and a context frees its font names with itself: a second context in
// the same process would then read freed memory on its first label.
GVC_t* GraphvizContext();
