/*
 * Hands out one process-wide Graphviz context, created on first call.
 */
#include "check/graphviz_context.h"

GVC_t* GraphvizContext() {
    static GVC_t* const context = gvContext();
    return context;
}
