/*
 * Draws a checked story with Graphviz: each dialog is a box coloured by what the story graph says
 * of it and bordered red when its section has an error, and each answer is an arrow labelled with
 * its number, with a legend beside them. WriteStoryMap takes either every dialog or those near a
 * focus dialog. For a path not ending in .svg or .html it writes that selection as one DOT graph.
 * Otherwise it cuts the selection into parts, lays out and renders each part alone with the shared
 * Graphviz context, places the parts in rows, and writes one SVG or an HTML page. Failures to lay
 * out, render or write raise MapNotWritten.
 */
#include "check/story_map.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "check/finding.h"
#include "check/graphviz_context.h"
#include "check/html_map.h"
#include "check/map_text.h"
#include "check/terminal_text.h"

namespace {

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    throw MapNotWritten("Could not write the map " + path + ": " + std::strerror(error));
}

// A node's label holds at most six words of its message and stops after the word that reaches 40
// bytes.
constexpr std::size_t kLabelWords = 6;
constexpr std::size_t kLabelBytes = 40;
// Dialogs a part of the map holds: dot lays out a few hundred in a fraction of
// a second, and its time grows much faster than the graph.
constexpr std::size_t kPartSize = 150;

// Graphviz takes and keeps char*; attribute texts are copied on set.
char* Text(const char* text) {
    return const_cast<char*>(text);
}

// agsafeset first declares the attribute on the graph, with an empty default, when the graph lacks
// it, so any attribute name can be set on any object.
void Set(void* object, const char* name, const std::string& value) {
    agsafeset(object, Text(name), Text(value.c_str()), Text(""));
}

// The first words of a message, cut at a UTF-8 character boundary.
std::string FirstWords(const std::string& message) {
    // Each turn skips spaces and then one word; the loop stops after six words or once 40 bytes
    // are reached. A cut past 40 bytes steps back over UTF-8 continuation bytes (10xxxxxx) to a
    // character's first byte. The ellipsis is added only when text was dropped, so "You stand at
    // the gate of the old town" becomes "You stand at the gate of…".
    const std::string text = TerminalText(message);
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

// The pointers point into dialog and hold only while it lives; their order matches the directions
// in AddPart.
const std::array<const std::string*, 4> AnswersOf(const TdialogClass& dialog) {
    return {&dialog.firstAnswer, &dialog.secondAnswer, &dialog.thirdAnswer, &dialog.fourthAnswer};
}

// The whole dialog, then the findings in its section.
std::string Tooltip(const StoryCheck& check, std::size_t at) {
    // Lists the message and each answer that has text, one per line, then after a blank line each
    // finding of the section as "line N: severity: message [id]". The bound check allows
    // dialogFindings to be shorter than the dialog table.
    const TdialogClass& dialog = check.dialogs[at];
    std::string tip = TerminalText(dialog.message);
    for (const std::string* answer : AnswersOf(dialog)) {
        if (!answer->empty()) {
            tip += "\n" + TerminalText(*answer);
        }
    }
    if (at < check.dialogFindings.size() && !check.dialogFindings[at].Empty()) {
        tip += "\n";
        const FindingRange range = check.dialogFindings[at];
        for (std::size_t index = range.begin; index < range.end; ++index) {
            const Finding& finding = check.findings[index];
            tip += "\nline " + std::to_string(finding.line) + ": " +
                   SeverityName(finding.severity) + ": " + finding.message.Text() + " [" +
                   std::string(finding.id) + "]";
        }
    }
    return tip;
}

// The answer's text, as an arrow's tooltip shows it.
std::string AnswerTip(const std::string& answer, std::size_t k) {
    // k counts from 0 and the shown number from 1, so an empty third answer reads "answer 3 (no
    // text)".
    return answer.empty() ? "answer " + std::to_string(k + 1) + " (no text)" : TerminalText(answer);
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
constexpr Mark kMissing = {"missing", "#fcbba1", "#cb181d", "filled,dashed"};
constexpr const char* kErrorBorder = "#cb181d";

// The first kind that fits wins: dialog 0, then unreachable, trapped, ending, and plain, so an
// unreachable ending is drawn as unreachable.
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

// An error keeps the kind's fill but replaces its border with red and thickens the border to 3.
void Paint(Agnode_t* node, const Mark& mark, bool error) {
    Set(node, "style", mark.style);
    Set(node, "fillcolor", mark.fill);
    Set(node, "color", error ? kErrorBorder : mark.border);
    if (error) {
        Set(node, "penwidth", "3");
    }
}

// The subgraph's name starts with "cluster", so dot draws it inside its own box. Invisible edges
// chain the nodes so that dot ranks them in this order. The "legend " prefix keeps their names
// apart from dialog nodes, which are named by number.
void AddLegend(Agraph_t* graph) {
    Agraph_t* legend = agsubg(graph, Text("cluster_legend"), 1);
    Set(legend, "label", "legend");
    Set(legend, "id", "legend");
    Set(legend, "style", "rounded");
    Agnode_t* previous = nullptr;
    const std::array<const Mark*, 6> marks = {&kStart,   &kEnding, &kUnreachable,
                                              &kTrapped, &kPlain,  &kMissing};
    for (const Mark* mark : marks) {
        Agnode_t* node = agnode(legend, Text((std::string("legend ") + mark->legend).c_str()), 1);
        Set(node, "label", mark == &kMissing ? "missing N" : mark->legend);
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

// A Graph closes its graph when it goes out of scope, also when a render step throws.
struct GraphClose {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};
using Graph = std::unique_ptr<Agraph_t, GraphClose>;

// The layout's attributes are set first; agattr then declares the defaults for all nodes and
// edges, such as the box shape and the font.
Graph NewGraph(const char* name, const MapLayout& layout) {
    Graph graph(agopen(Text(name), Agdirected, nullptr));
    Agraph_t* g = graph.get();
    for (const auto& [attribute, value] : layout.graphAttributes) {
        Set(g, attribute, value);
    }
    agattr(g, AGRAPH, Text("fontname"), Text("Liberation Sans"));
    agattr(g, AGNODE, Text("shape"), Text("box"));
    agattr(g, AGNODE, Text("fontname"), Text("Liberation Sans"));
    agattr(g, AGEDGE, Text("fontname"), Text("Liberation Sans"));
    agattr(g, AGNODE, Text("fontsize"), Text("11"));
    agattr(g, AGEDGE, Text("fontsize"), Text("10"));
    return graph;
}

// The dialogs of one part of the map, and which part each dialog is in.
struct MapParts {
    std::vector<std::vector<std::size_t>> parts;
    std::vector<std::size_t> partOf;
};

// Parts of at most partSize dialogs, in the order a reader meets them: breadth
// first from dialog 0, then the dialogs no answer reaches, by number.
MapParts SplitIntoParts(const StoryCheck& check, std::size_t partSize) {
    // visit walks breadth first from start and appends each dialog it reaches that no earlier walk
    // placed. The loop starts a walk at each dialog in number order, so dialog 0's walk comes
    // first and each dialog lands in order exactly once. The order is then cut into consecutive
    // parts: 320 dialogs in parts of 150 give parts of 150, 150 and 20. An empty table gives no
    // part.
    const std::size_t count = check.dialogs.size();
    std::vector<std::size_t> order;
    order.reserve(count);
    std::vector<bool> placed(count, false);
    const auto visit = [&](std::size_t start) {
        if (placed[start]) {
            return;
        }
        placed[start] = true;
        std::size_t head = order.size();
        order.push_back(start);
        while (head < order.size()) {
            const std::size_t at = order[head++];
            for (const std::int32_t to : AnswerTargets(check.dialogs[at], count)) {
                if (to >= 0 && !placed[static_cast<std::size_t>(to)]) {
                    placed[static_cast<std::size_t>(to)] = true;
                    order.push_back(static_cast<std::size_t>(to));
                }
            }
        }
    };
    for (std::size_t at = 0; at < count; ++at) {
        visit(at);
    }
    MapParts split;
    split.partOf.assign(count, 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i % partSize == 0) {
            split.parts.emplace_back();
        }
        split.parts.back().push_back(order[i]);
        split.partOf[order[i]] = split.parts.size() - 1;
    }
    return split;
}

// One part's graph: its dialogs, the answers between them, and for an answer
// leading into another part a small node naming the dialog it leads to.
void AddPart(Agraph_t* g, const StoryCheck& check, const MapParts& split, std::size_t part) {
    // nodes holds the part's nodes by dialog number and null for every other dialog. All nodes are
    // made before any edge, so an answer to a later dialog of the same part finds its node. Each
    // edge is named "dialog.answer", so two answers leading to one dialog stay two arrows.
    const std::size_t count = check.dialogs.size();
    std::vector<Agnode_t*> nodes(count, nullptr);
    for (const std::size_t at : split.parts[part]) {
        const std::string name = std::to_string(at);
        Agnode_t* node = agnode(g, Text(name.c_str()), 1);
        Set(node, "id", "dialog" + name);
        const TdialogClass& dialog = check.dialogs[at];
        Set(node, "label", name + ": " + GraphvizLabel(FirstWords(dialog.message)));
        Set(node, "tooltip", GraphvizTooltip(Tooltip(check, at)));
        Paint(node, MarkOf(check, at), check.hasError[at]);
        nodes[at] = node;
    }
    for (const std::size_t at : split.parts[part]) {
        const TdialogClass& dialog = check.dialogs[at];
        const AnswerTargetList targets = AnswerTargets(dialog, count);
        const std::array<std::int32_t, 4> directions = {
            dialog.firstDirection, dialog.secondDirection, dialog.thirdDirection,
            dialog.fourthDirection};
        for (std::size_t k = 0; k < targets.size(); ++k) {
            const std::string name = std::to_string(at) + "." + std::to_string(k + 1);
            // A nonzero direction that AnswerTargets did not keep leads nowhere the reader can go.
            // agnode returns the existing node for a name, so within a part all answers to the
            // same absent dialog share one "missing N" node.
            if (targets[k] < 0 && directions[k] != 0) {
                // The reader cannot follow it; drawn so that the dialog does
                // not look like an ending.
                const std::string missing = "missing " + std::to_string(directions[k]);
                Agnode_t* head = agnode(g, Text(missing.c_str()), 1);
                Set(head, "label", missing);
                Set(head, "tooltip",
                    "dialog " + std::to_string(directions[k]) + " is not in the story");
                Paint(head, kMissing, false);
                Agedge_t* edge = agedge(g, nodes[at], head, Text(name.c_str()), 1);
                Set(edge, "label", std::to_string(k + 1));
                Set(edge, "color", kErrorBorder);
                Set(edge, "tooltip", GraphvizTooltip(AnswerTip(*AnswersOf(dialog)[k], k)));
                continue;
            }
            // A direction of 0 is no way on and draws nothing.
            if (targets[k] < 0) {
                continue;
            }
            const auto to = static_cast<std::size_t>(targets[k]);
            Agnode_t* head = nodes[to];
            // An answer into another part gets a "to N" node, made once per part and shared in the
            // same way.
            if (head == nullptr) {
                const std::string name = "to " + std::to_string(to);
                head = agnode(g, Text(name.c_str()), 1);
                Set(head, "label", "\xE2\x86\x92 " + std::to_string(to));
                Set(head, "shape", "cds");
                Set(head, "tooltip", "dialog " + std::to_string(to) + ", in another part");
            }
            Agedge_t* edge = agedge(g, nodes[at], head, Text(name.c_str()), 1);
            Set(edge, "label", std::to_string(k + 1));
            Set(edge, "tooltip", GraphvizTooltip(AnswerTip(*AnswersOf(dialog)[k], k)));
        }
    }
}

// Lays out and renders one graph as an <svg> element sized in points.
DrawnPart RenderPart(GVC_t* context, Agraph_t* g, const char* engine) {
    // Render data and layout are freed before the result is checked, so a failure leaks neither.
    // Everything before "<svg" is dropped so that the element can nest inside the whole map.
    if (gvLayout(context, g, engine) != 0) {
        throw MapNotWritten("Could not lay out the map");
    }
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered = gvRenderData(context, g, "svg", &data, &length);
    std::string svg = data == nullptr ? std::string() : std::string(data, length);
    gvFreeRenderData(data);
    gvFreeLayout(context, g);
    const std::size_t open = svg.find("<svg");
    if (rendered != 0 || open == std::string::npos) {
        throw MapNotWritten("Could not draw the map");
    }
    svg.erase(0, open);
    DrawnPart part;
    // width="123pt" height="45pt": plain user units inside the whole map.
    for (const auto& [attribute, size] :
         {std::pair<const char*, double*>{"width=\"", &part.width}, {"height=\"", &part.height}}) {
        // Each size is read as points and its "pt" is taken off: width="123pt" gives 123 and
        // becomes width="123".
        const std::size_t at = svg.find(attribute);
        const std::size_t end = svg.find("pt\"", at);
        if (at == std::string::npos || end == std::string::npos) {
            throw MapNotWritten("Could not draw the map");
        }
        const std::size_t value = at + std::strlen(attribute);
        *size = std::strtod(svg.substr(value, end - value).c_str(), nullptr);
        svg.erase(end, 2);
    }
    part.svg = std::move(svg);
    return part;
}

// The parts side by side in rows, the legend first.
MapDrawing PlaceParts(std::vector<DrawnPart> parts) {
    // A row may reach 1.5 times the side of a square with the parts' whole area, gaps included,
    // but never less than the widest part, so every part fits in a row. Example: two 100 by 100
    // parts give an area of 30752 and a limit near 263. The second part, ending at 224, stays in
    // the first row, and the map is 224 wide and 100 high.
    constexpr double kGap = 24;
    double area = 0;
    for (const DrawnPart& part : parts) {
        area += (part.width + kGap) * (part.height + kGap);
    }
    double rowLimit = std::sqrt(area) * 1.5;
    for (const DrawnPart& part : parts) {
        rowLimit = std::max(rowLimit, part.width);
    }
    MapDrawing drawing;
    double x = 0, y = 0, rowHeight = 0;
    for (DrawnPart& part : parts) {
        // A part moves to a new row only when it would pass the limit and is not the first in its
        // row.
        if (x > 0 && x + part.width > rowLimit) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        part.x = x;
        part.y = y;
        x += part.width + kGap;
        drawing.width = std::max(drawing.width, x - kGap);
        rowHeight = std::max(rowHeight, part.height);
    }
    drawing.height = y + rowHeight;
    drawing.parts = std::move(parts);
    return drawing;
}

// The whole map as one <svg> element; each part keeps its own <svg>
// element, placed by x and y.
std::string ComposedSvg(const MapDrawing& drawing) {
    // The outer width and height in points match the viewBox, so one unit inside is one point, the
    // unit of each part's x, y and size.
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"" +
        std::to_string(drawing.width) + "pt\" height=\"" + std::to_string(drawing.height) +
        "pt\" viewBox=\"0 0 " + std::to_string(drawing.width) + " " +
        std::to_string(drawing.height) + "\">\n<title>Story map</title>\n";
    for (const DrawnPart& part : drawing.parts) {
        // The four bytes "<svg" that RenderPart leaves at the start of each part are copied first,
        // and then x and y are inserted as attributes.
        svg.append(part.svg, 0, 4);
        svg += " x=\"" + std::to_string(part.x) + "\" y=\"" + std::to_string(part.y) + "\"";
        svg.append(part.svg, 4, std::string::npos);
        svg += '\n';
    }
    return svg + "</svg>\n";
}

void WriteMapFile(const std::string& text, const std::string& path) {
    // Binary mode writes the text byte for byte. errno is saved right after fwrite because fclose
    // may change it; a short write is reported with its own error, and otherwise fclose's error is
    // reported.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        CannotWrite(path, errno);
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        CannotWrite(path, written ? errno : writeError);
    }
}

// The dialogs within the focus's depth, by breadth-first searches along the
// answers and against them, in one part; the others in none.
MapParts AroundFocus(const StoryCheck& check, const MapFocus& focus) {
    // Forward and backward adjacency lists come from AnswerTargets. One breadth-first search runs
    // along the answers and one against them, and each stops expanding at focus.depth steps; a
    // dialog found by either search is kept. With depth 1 around dialog 5, the part holds dialog
    // 5, the dialogs its answers lead to, and the dialogs whose answers lead to it, listed in
    // number order.
    const std::size_t count = check.dialogs.size();
    if (focus.dialog < 0 || static_cast<std::size_t>(focus.dialog) >= count) {
        throw std::runtime_error("--map-around: dialog " + std::to_string(focus.dialog) +
                                 " is not in the story");
    }
    std::vector<std::vector<std::size_t>> next(count);
    std::vector<std::vector<std::size_t>> previous(count);
    for (std::size_t at = 0; at < count; ++at) {
        for (const std::int32_t to : AnswerTargets(check.dialogs[at], count)) {
            if (to >= 0) {
                next[at].push_back(static_cast<std::size_t>(to));
                previous[static_cast<std::size_t>(to)].push_back(at);
            }
        }
    }
    std::vector<bool> near(count, false);
    for (const auto* way : {&next, &previous}) {
        std::vector<std::size_t> distance(count, SIZE_MAX);
        std::vector<std::size_t> pending = {static_cast<std::size_t>(focus.dialog)};
        distance[pending.front()] = 0;
        for (std::size_t head = 0; head < pending.size(); ++head) {
            const std::size_t at = pending[head];
            near[at] = true;
            if (distance[at] == focus.depth) {
                continue;
            }
            for (const std::size_t to : (*way)[at]) {
                if (distance[to] == SIZE_MAX) {
                    distance[to] = distance[at] + 1;
                    pending.push_back(to);
                }
            }
        }
    }
    MapParts split;
    split.partOf.assign(count, 0);
    split.parts.emplace_back();
    for (std::size_t at = 0; at < count; ++at) {
        if (near[at]) {
            split.parts.back().push_back(at);
        }
    }
    return split;
}

// Puts every dialog in one part, for the DOT file of the whole story.
MapParts WholeStory(const StoryCheck& check) {
    MapParts whole;
    whole.partOf.assign(check.dialogs.size(), 0);
    whole.parts.emplace_back();
    for (std::size_t at = 0; at < check.dialogs.size(); ++at) {
        whole.parts.back().push_back(at);
    }
    return whole;
}

// Builds one graph with the legend inside it and writes it in text mode as DOT, with no layout;
// agwrite returns 0 on success.
void WriteDot(const StoryCheck& check, const MapLayout& layout, const MapParts& whole,
              const std::string& path) {
    Graph graph = NewGraph("story", layout);
    Set(graph.get(), "label", "Story map");
    Set(graph.get(), "labelloc", "t");
    AddPart(graph.get(), check, whole, 0);
    AddLegend(graph.get());
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        CannotWrite(path, errno);
    }
    const bool written = agwrite(graph.get(), file) == 0;
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        CannotWrite(path, written ? errno : writeError);
    }
}

}  // namespace

MapLayout MapLayoutFor(std::size_t dialogs) {
    MapLayout layout;
    // Only a selection larger than one part gets these limits, which cut the iterations of dot's
    // network simplex and crossing minimisation.
    if (dialogs > kPartSize) {
        // Each part is laid out alone; dot's searches stop early.
        layout.graphAttributes = {{"nslimit", "2"}, {"nslimit1", "2"}, {"mclimit", "0.2"}};
    }
    return layout;
}

void WriteStoryMap(const StoryCheck& check, const std::string& path,
                   const std::optional<MapFocus>& around) {
    // No std::optional of the parts: GCC 12 at -O3 warns of its copy.
    const MapParts focused = around ? AroundFocus(check, *around) : MapParts{};
    // The focus is found before the layout, because the layout depends on how many dialogs are
    // drawn.
    const MapLayout layout =
        MapLayoutFor(around ? focused.parts.front().size() : check.dialogs.size());
    if (!path.ends_with(".svg") && !path.ends_with(".html")) {
        WriteDot(check, layout, around ? focused : WholeStory(check), path);
        return;
    }
    GVC_t* const context = GraphvizContext();
    std::vector<DrawnPart> parts;
    {
        // The legend is a part of its own, placed first and laid out left to right with dot
        // whatever the engine.
        Graph legend = NewGraph("legend", MapLayout{});
        Set(legend.get(), "label", "Story map");
        Set(legend.get(), "labelloc", "t");
        Set(legend.get(), "rankdir", "LR");
        Set(legend.get(), "id", "legend_part");
        AddLegend(legend.get());
        parts.push_back(RenderPart(context, legend.get(), "dot"));
    }
    // With a focus, its single part is drawn whole, whatever its size.
    const MapParts split = around ? focused : SplitIntoParts(check, kPartSize);
    for (std::size_t part = 0; part < split.parts.size(); ++part) {
        const std::string name = "part " + std::to_string(part + 1);
        Graph graph = NewGraph(name.c_str(), layout);
        // The SVG names each node and edge by the graph's id and its own
        // number: one id per part keeps them apart in the whole map.
        Set(graph.get(), "id", "part" + std::to_string(part + 1));
        AddPart(graph.get(), check, split, part);
        parts.push_back(RenderPart(context, graph.get(), layout.engine));
    }
    const MapDrawing drawing = PlaceParts(std::move(parts));
    WriteMapFile(
        path.ends_with(".html") ? HtmlMapPage(check, split.parts, drawing) : ComposedSvg(drawing),
        path);
}
