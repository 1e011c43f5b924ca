#include "check/story_map.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "check/finding.h"

namespace {

constexpr std::size_t kLabelWords = 6;
constexpr std::size_t kLabelBytes = 40;

// Graphviz takes and keeps char*; attribute texts are copied on set.
char* Text(const char* text) {
    return const_cast<char*>(text);
}

void Set(void* object, const char* name, const std::string& value) {
    agsafeset(object, Text(name), Text(value.c_str()), Text(""));
}

// The first words of a message, cut at a UTF-8 character boundary.
std::string FirstWords(const std::string& message) {
    const std::string text = Printable(message);
    std::size_t end = 0;
    std::size_t words = 0;
    while (end < text.size() && words < kLabelWords && end < kLabelBytes) {
        while (end < text.size() && text[end] == ' ') {
            ++end;
        }
        while (end < text.size() && text[end] != ' ') {
            ++end;
        }
        ++words;
    }
    if (end > kLabelBytes) {
        end = kLabelBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    return end < text.size() ? text.substr(0, end) + "…" : text;
}

std::string Tooltip(const TdialogClass& dialog) {
    std::string tip = Printable(dialog.message);
    for (const std::string* answer :
         {&dialog.firstAnswer, &dialog.secondAnswer, &dialog.thirdAnswer, &dialog.fourthAnswer}) {
        if (!answer->empty()) {
            tip += "\n" + Printable(*answer);
        }
    }
    return tip;
}

struct Mark {
    const char* legend;
    const char* fill;
    const char* border;
    const char* style;
};

constexpr Mark kStart = {"dialog 0", "#9ecae1", "#08519c", "filled,bold"};
constexpr Mark kEnding = {"ending", "#a1d99b", "#238b45", "filled"};
constexpr Mark kUnreachable = {"unreachable", "#e0e0e0", "#969696", "filled,dashed"};
constexpr Mark kTrapped = {"trapped", "#fdae6b", "#d94801", "filled"};
constexpr Mark kPlain = {"dialog", "#ffffff", "#525252", "filled"};
constexpr const char* kErrorBorder = "#cb181d";

const Mark& MarkOf(const StoryCheck& check, std::size_t at) {
    if (at == 0) {
        return kStart;
    }
    if (!check.graph.reachable[at]) {
        return kUnreachable;
    }
    if (check.graph.trapped[at]) {
        return kTrapped;
    }
    return check.graph.ending[at] ? kEnding : kPlain;
}

void Paint(Agnode_t* node, const Mark& mark, bool error) {
    Set(node, "style", mark.style);
    Set(node, "fillcolor", mark.fill);
    Set(node, "color", error ? kErrorBorder : mark.border);
    if (error) {
        Set(node, "penwidth", "3");
    }
}

void AddLegend(Agraph_t* graph) {
    Agraph_t* legend = agsubg(graph, Text("cluster_legend"), 1);
    Set(legend, "label", "legend");
    Set(legend, "style", "rounded");
    Agnode_t* previous = nullptr;
    const std::array<const Mark*, 5> marks = {&kStart, &kEnding, &kUnreachable, &kTrapped, &kPlain};
    for (const Mark* mark : marks) {
        Agnode_t* node = agnode(legend, Text((std::string("legend ") + mark->legend).c_str()), 1);
        Set(node, "label", mark->legend);
        Paint(node, *mark, false);
        if (previous != nullptr) {
            Set(agedge(legend, previous, node, nullptr, 1), "style", "invis");
        }
        previous = node;
    }
    Agnode_t* error = agnode(legend, Text("legend error"), 1);
    Set(error, "label", "has errors");
    Paint(error, kPlain, true);
    Set(agedge(legend, previous, error, nullptr, 1), "style", "invis");
}

struct GraphClose {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};
struct ContextFree {
    void operator()(GVC_t* context) const { gvFreeContext(context); }
};

bool EndsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

MapLayout MapLayoutFor(std::size_t dialogs) {
    MapLayout layout;
    if (dialogs <= 300) {
        return layout;
    }
    // Rank and position searches stop early, crossings are not refined again
    // and edges are drawn straight: dot's own limits for large graphs.
    layout.graphAttributes = {{"nslimit", "2"},
                              {"nslimit1", "2"},
                              {"mclimit", "0.2"},
                              {"remincross", "false"},
                              {"searchsize", "10"}};
    if (dialogs > 1500) {
        layout.graphAttributes.push_back({"splines", "line"});
    }
    return layout;
}

void WriteStoryMap(const StoryCheck& check, const std::string& path) {
    const MapLayout layout = MapLayoutFor(check.dialogs.size());
    std::unique_ptr<GVC_t, ContextFree> context(gvContext());
    std::unique_ptr<Agraph_t, GraphClose> graph(agopen(Text("story"), Agdirected, nullptr));
    Agraph_t* g = graph.get();
    Set(g, "label", "Story map");
    Set(g, "labelloc", "t");
    for (const auto& [name, value] : layout.graphAttributes) {
        Set(g, name, value);
    }
    agattr(g, AGNODE, Text("shape"), Text("box"));
    agattr(g, AGNODE, Text("fontname"), Text("Liberation Sans"));
    agattr(g, AGEDGE, Text("fontname"), Text("Liberation Sans"));
    agattr(g, AGNODE, Text("fontsize"), Text("11"));
    agattr(g, AGEDGE, Text("fontsize"), Text("10"));

    std::vector<Agnode_t*> nodes(check.dialogs.size());
    for (std::size_t at = 0; at < check.dialogs.size(); ++at) {
        const std::string name = std::to_string(at);
        Agnode_t* node = agnode(g, Text(name.c_str()), 1);
        const TdialogClass& dialog = check.dialogs[at];
        Set(node, "label", name + ": " + FirstWords(dialog.message));
        Set(node, "tooltip", Tooltip(dialog));
        Paint(node, MarkOf(check, at), check.hasError[at]);
        nodes[at] = node;
    }
    for (std::size_t at = 0; at < check.dialogs.size(); ++at) {
        const std::vector<std::int32_t> targets =
            AnswerTargets(check.dialogs[at], check.dialogs.size());
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (targets[k] < 0) {
                continue;
            }
            const std::string name = std::to_string(at) + "." + std::to_string(k + 1);
            Agedge_t* edge = agedge(g, nodes[at], nodes[static_cast<std::size_t>(targets[k])],
                                    Text(name.c_str()), 1);
            Set(edge, "label", std::to_string(k + 1));
        }
    }
    AddLegend(g);

    if (!EndsWith(path, ".svg")) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        const bool written = file != nullptr && agwrite(g, file) == 0;
        if (file != nullptr && std::fclose(file) != 0) {
            throw std::runtime_error("Could not write the map " + path);
        }
        if (!written) {
            throw std::runtime_error("Could not write the map " + path);
        }
        return;
    }
    if (gvLayout(context.get(), g, layout.engine) != 0) {
        throw std::runtime_error("Could not lay out the map");
    }
    const int rendered = gvRenderFilename(context.get(), g, "svg", path.c_str());
    gvFreeLayout(context.get(), g);
    if (rendered != 0) {
        throw std::runtime_error("Could not write the map " + path);
    }
}
