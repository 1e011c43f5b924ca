/*
 * Checks the story map that WriteStoryMap draws from a checked game.ini, both as the DOT text it
 * writes and as SVG. The SVG comes two ways: written straight to map.svg, and made here by having
 * Graphviz read the written map.dot back and render it, so both are held to the same expectations.
 * ReadSvg turns either SVG into the text, tooltip, ids and links of each node and edge, keyed by
 * titles such as "0" or "0->1".
 */
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "check/graphviz_context.h"
#include "check/story_check.h"
#include "check/story_map.h"
#include "support/temp_folder.h"

namespace {

// Dialog 0's second answer leads to 23, outside the four dialogs; dialog 1's third direction is
// not a number, and dialog 2's first answer has no text.
const char kStory[] =
    "[dialog0]\nmessage=Start here\nfirstAnswer=go on\nfirstDirection=1\n"
    "secondAnswer=lost\nsecondDirection=23\n"
    "[dialog1]\nmessage=Next\nfirstAnswer=more\nfirstDirection=2\n"
    "thirdAnswer=bad\nthirdDirection=x\n"
    "[dialog2]\nmessage=Further\nfirstDirection=3\n"
    "[dialog3]\nmessage=End\n";

// Writes the story to game.ini in a fresh temporary folder, checks it with empty options and
// returns the DOT text of its map, drawn around one dialog when a focus is given.
std::string DotOf(const char* story, const std::optional<MapFocus>& around = std::nullopt) {
    TempFolder folder;
    folder.Write("game.ini", story);
    const StoryCheck check = CheckStory(folder.Path().string(), {});
    WriteStoryMap(check, (folder.Path() / "map.dot").string(), around);
    return folder.Read("map.dot");
}

TEST(StoryMapTest, AnAnswerOutsideTheStoryLeadsToARedMissingNode) {
    const std::string dot = DotOf(kStory);
    EXPECT_NE(dot.find("\"missing 23\"\t[color=\"#cb181d\",\n\t\tfillcolor=\"#fcbba1\",\n\t\t"
                       "label=\"missing 23\""),
              std::string::npos)
        << dot;
    // The edge key joins dialog and answer number, 0.2 for dialog 0's second answer, and the label
    // is that answer number.
    EXPECT_NE(dot.find("0 -> \"missing 23\"\t[key=0.2,\n\t\tcolor=\"#cb181d\",\n\t\tlabel=2,\n\t\t"
                       "tooltip=lost]"),
              std::string::npos)
        << dot;
}

TEST(StoryMapTest, TooltipsCarryTheAnswersAndTheFindings) {
    const std::string dot = DotOf(kStory);
    EXPECT_NE(dot.find("0 -> 1\t[key=0.1,\n\t\tlabel=1,\n\t\ttooltip=\"go on\"]"),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find("2 -> 3\t[key=2.1,\n\t\tlabel=1,\n\t\ttooltip=\"answer 1 (no text)\"]"),
              std::string::npos)
        << dot;
    // Dialog 1's node tooltip is its message, its answer texts, a blank line and the check's
    // findings, here the one for the twelfth line of the story text; quotes inside are escaped for
    // DOT.
    EXPECT_NE(
        dot.find("tooltip=\"Next\nmore\nbad\n\nline 12: error: thirdDirection \\\"x\\\" is not "
                 "a number, so it reads as 0 and the answer leads nowhere "
                 "[direction-not-number]\"]"),
        std::string::npos)
        << dot;
}

TEST(StoryMapTest, AroundADialogOnlyItsNeighboursAreDrawn) {
    // MapFocus{2, 1} draws dialogs 1, 2 and 3 but not 0, two steps from dialog 2; MapFocus{2, 2}
    // brings 0 in, and dialog 4, absent from the story, throws.
    const std::string near = DotOf(kStory, MapFocus{2, 1});
    for (const char* drawn : {"\t1\t[", "\t2\t[", "\t3\t["}) {
        EXPECT_NE(near.find(drawn), std::string::npos) << drawn << near;
    }
    EXPECT_EQ(near.find("\t0\t["), std::string::npos) << near;
    EXPECT_NE(DotOf(kStory, MapFocus{2, 2}).find("\t0\t["), std::string::npos);
    EXPECT_THROW(DotOf(kStory, MapFocus{4, 1}), std::runtime_error);
}

// What a reader of the SVG sees of each node and edge, by its title.
struct SvgShown {
    std::map<std::string, std::string> text;
    std::map<std::string, std::string> tooltip;
    // ids and links gather every id and href attribute anywhere in the SVG, not only those inside
    // nodes and edges.
    std::vector<std::string> ids;
    std::vector<std::string> links;
    std::string error;
};

// Walks the start elements in order: a node or edge group clears the current title, the first
// title element after it names the object, its first a element gives the tooltip from the XLink
// title attribute, and each text element adds to its text.
SvgShown ReadSvg(const std::string& svg) {
    SvgShown shown;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    std::string object;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.name() == u"id") {
                shown.ids.push_back(attribute.value().toString().toStdString());
            }
            // name() is the local name, so xlink:href is caught as well as href.
            if (attribute.name() == u"href") {
                shown.links.push_back(attribute.value().toString().toStdString());
            }
        }
        if (xml.name() == u"g" &&
            (attributes.value("class") == u"node" || attributes.value("class") == u"edge")) {
            object.clear();
        } else if (xml.name() == u"title" && object.empty()) {
            object = xml.readElementText().toStdString();
        } else if (xml.name() == u"a" && !shown.tooltip.contains(object)) {
            shown.tooltip[object] =
                attributes.value("http://www.w3.org/1999/xlink", "title").toString().toStdString();
        } else if (xml.name() == u"text") {
            shown.text[object] += xml.readElementText().toStdString();
        }
    }
    if (xml.hasError()) {
        shown.error = xml.errorString().toStdString();
    }
    return shown;
}

struct Map {
    std::string svg;
    std::string svgOfDot;  // the DOT file read back by Graphviz and drawn
};

// Parses the DOT file, lays it out with dot and renders SVG into memory, then frees render data,
// layout and graph; a file Graphviz cannot parse gives an empty string.
std::string SvgOfDotFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    Agraph_t* graph = agread(file, nullptr);
    std::fclose(file);
    if (graph == nullptr) {
        return "";
    }
    GVC_t* const context = GraphvizContext();
    gvLayout(context, graph, "dot");
    char* data = nullptr;
    unsigned int length = 0;
    gvRenderData(context, graph, "svg", &data, &length);
    std::string svg(data, length);
    gvFreeRenderData(data);
    gvFreeLayout(context, graph);
    agclose(graph);
    return svg;
}

Map MapsOf(const std::string& story) {
    TempFolder folder;
    folder.Write("game.ini", story);
    const StoryCheck check = CheckStory(folder.Path().string(), {});
    WriteStoryMap(check, (folder.Path() / "map.svg").string());
    WriteStoryMap(check, (folder.Path() / "map.dot").string());
    return {folder.Read("map.svg"), SvgOfDotFile((folder.Path() / "map.dot").string())};
}

struct AuthorText {
    const char* name;
    std::string text;
    std::string shown;
};

// gtest prints a parameter through PrintTo, so only the row's name appears in failures, not the
// raw bytes of its text.
void PrintTo(const AuthorText& row, std::ostream* out) {
    *out << row.name;
}

class MapTextTest : public testing::TestWithParam<AuthorText> {};

TEST_P(MapTextTest, EveryMapShowsTheAuthorsTextAsWritten) {
    const AuthorText& row = GetParam();
    // Message and first answer carry the same text, so it must show on the node label, in the node
    // tooltip and in the edge tooltip.
    const Map map = MapsOf("[dialog0]\nmessage=" + row.text + "\nfirstAnswer=" + row.text +
                           "\nfirstDirection=1\n[dialog1]\nmessage=End\n");
    for (const std::string* svg : {&map.svg, &map.svgOfDot}) {
        const SvgShown shown = ReadSvg(*svg);
        ASSERT_EQ(shown.error, "") << *svg;
        EXPECT_EQ(shown.text.at("0"), "0: " + row.shown);
        // The node tooltip starts with message, line break, answer; for FolderPath, whose shown
        // text is 11 characters, the first 23 are compared.
        EXPECT_EQ(shown.tooltip.at("0").substr(0, 2 * row.shown.size() + 1),
                  row.shown + "\n" + row.shown);
        EXPECT_EQ(shown.tooltip.at("0->1"), row.shown);
        EXPECT_TRUE(shown.links.empty()) << shown.links.front();
    }
}

// Each row holds backslash escapes, entities or markup that Graphviz or SVG could read as more
// than text and must show unchanged; only the Noncharacters row expects those bytes dropped and
// the ControlBytes row each control shown as its code point.
INSTANTIATE_TEST_SUITE_P(
    Messages, MapTextTest,
    testing::Values(AuthorText{"FolderPath", R"(C:\Users\me)", R"(C:\Users\me)"},
                    AuthorText{"NodeNameEscape", R"(1: \N)", R"(1: \N)"},
                    AuthorText{"GraphEscapes", R"(\G \E \T \H \L)", R"(\G \E \T \H \L)"},
                    AuthorText{"LineBreakEscapes", R"(a\nb \l \r)", R"(a\nb \l \r)"},
                    AuthorText{"DoubledBackslash", R"(two \\ here)", R"(two \\ here)"},
                    AuthorText{"TrailingBackslash", R"(ends\)", R"(ends\)"},
                    AuthorText{"QuoteAfterBackslash", R"(a \"] z=<)", R"(a \"] z=<)"},
                    AuthorText{"Entities", "&amp; &lt;b&gt; &#38; &eacute;",
                               "&amp; &lt;b&gt; &#38; &eacute;"},
                    AuthorText{"Markup", "<b>bold</b> & 'it'", "<b>bold</b> & 'it'"},
                    AuthorText{"Noncharacters",
                               "a\xEF\xBF\xBE"
                               "b\xEF\xBF\xBF"
                               "c",
                               "abc"},
                    AuthorText{"ControlBytes",
                               "a\x01"
                               "b\x1B"
                               "c",
                               "a<U+0001>b<U+001B>c"}),
    [](const testing::TestParamInfo<AuthorText>& info) { return std::string(info.param.name); });

// The answer closes its own quote and bracket and adds label and URL attributes; read back through
// Graphviz, the map must still hold no link and the edge tooltip must be the whole answer.
TEST(StoryMapTest, AnAnswerCannotAddALinkToTheDotFile) {
    const std::string answer =
        R"(a \"] evil [label=<CLICK>, URL=<javascript:alert(document.domain)>] z=<)";
    const Map map = MapsOf("[dialog0]\nmessage=Start\nfirstAnswer=" + answer +
                           "\nfirstDirection=1\n[dialog1]\nmessage=End\n");
    const SvgShown shown = ReadSvg(map.svgOfDot);
    ASSERT_EQ(shown.error, "") << map.svgOfDot;
    EXPECT_TRUE(shown.links.empty()) << shown.links.front();
    EXPECT_EQ(shown.tooltip.at("0->1"), answer);
}

// Four hundred dialogs in one ring, each leading to the next and the last back to 0.
TEST(StoryMapTest, IdsAreUniqueAcrossTheParts) {
    std::string story;
    for (int at = 0; at < 400; ++at) {
        story += "[dialog" + std::to_string(at) + "]\nmessage=Dialog " + std::to_string(at) +
                 "\nfirstAnswer=on\nfirstDirection=" + std::to_string(at + 1 < 400 ? at + 1 : 0) +
                 "\n";
    }
    const SvgShown shown = ReadSvg(MapsOf(story).svg);
    ASSERT_EQ(shown.error, "");
    // More ids are required than the 800 that 400 nodes and 400 edges would give with one each, so
    // the uniqueness check has enough to look at.
    ASSERT_GT(shown.ids.size(), 800U);
    std::set<std::string> seen;
    for (const std::string& id : shown.ids) {
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

}  // namespace
