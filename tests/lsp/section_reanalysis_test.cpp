// An open story after many small edits, read again a part at a time where an
// edit stays inside one, against the same text opened afresh.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <random>
#include <string>

#include "check/broken_stories.h"
#include "check/lsp/section_reanalysis.h"
#include "lsp/server_rig.h"

namespace {

// Bytes an author types: parts of keys, values, headers, comments and
// directions, a few characters past ASCII and now and then a line end.
// clang-format off
const std::string_view kTyped[] = {
    "a", "e", "=", "[", "]", ";", "\"", " ", "\t", "0", "1", "7", "é", "😀", "Ж", "image",
    "music = x.ogg", "[dialog1]", "\n", "\n", "\nfirstAnswer = more\n", "\r\n"};
// clang-format on

// A story whose edits move dialogs in and out of reach and media in and out
// of use.
const std::string kBranching =
    "; leading comment\n[dialog0]\nmessage = start\nfirstAnswer = on\nfirstDirection = 1\n"
    "secondAnswer = side\nsecondDirection = 2\nimage = p.png\n\n[dialog1]\nmessage = one\n"
    "firstAnswer = back\nfirstDirection = 0\nmusic = m.ogg\n[dialog2]\nmessage = two\n"
    "firstAnswer = loop\nfirstDirection = 2\nprevMusicStop = yes\n[Other]\nkey = 1\n"
    "[dialog3]\nmessage = three\nfirstDirection = 9\n";

struct Story {
    const char* name;
    BrokenStory story;
};

std::vector<Story> Stories() {
    std::vector<Story> stories;
    for (const BrokenStory& broken : BrokenStories()) {
        stories.push_back({broken.name, broken});
    }
    stories.push_back({"branching", {"branching", kBranching, {{"pictures/p.png", "PNG"}}, ""}});
    return stories;
}

// The diagnostics, symbols and folding ranges of an open story.
std::string WhatTheClientSees(ServerRig& server, const std::string& uri) {
    const QJsonObject document{{"uri", QString::fromStdString(uri)}};
    std::string seen = Compact(server.Diagnostics(uri));
    for (const char* outline : {"textDocument/documentSymbol", "textDocument/foldingRange"}) {
        seen += '\n' + Compact(server.Result(outline, {{"textDocument", document}}).toArray());
    }
    return seen;
}

class EditedStory : public testing::TestWithParam<Story> {};

TEST_P(EditedStory, HasTheDiagnosticsAndOutlineOfItsTextOpenedAfresh) {
    TempFolder folder;
    WriteBrokenStory(GetParam().story, folder);
    const std::string uri = FileUri((folder.Path() / "game.ini").string());
    std::mt19937 random(20261217);
    // Random edits soon break every header: start again from the story now
    // and then.
    for (int round = 0; round < 12; ++round) {
        TextDocument text(QString::fromStdString(GetParam().story.story).toStdString());
        ServerRig edited;
        edited.Open(uri, text.Text());
        edited.Diagnostics(uri);
        for (int version = 2; version < 14; ++version) {
            const std::size_t line = random() % text.LineCount();
            const TextPosition start{line, random() % (text.Line(line).size() + 2)};
            // Now and then up to the next line, joining the two.
            const TextPosition end =
                random() % 5 == 0
                    ? TextPosition{line + 1, random() % 3}
                    : TextPosition{line, start.character + (random() % 3 == 0 ? random() % 4 : 0)};
            const std::string typed(random() % 2 == 0 ? kTyped[random() % std::size(kTyped)] : "");
            edited.Notify(
                "textDocument/didChange",
                {{"textDocument",
                  QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", version}}},
                 {"contentChanges",
                  QJsonArray{QJsonObject{
                      {"range", QJsonObject{{"start", PositionJson(start.line, start.character)},
                                            {"end", PositionJson(end.line, end.character)}}},
                      {"text", QString::fromStdString(typed)}}}}});
            text.Replace(text.OffsetOf(start, PositionEncoding::Utf16),
                         text.OffsetOf(end, PositionEncoding::Utf16), typed);

            ServerRig fresh;
            fresh.Open(uri, text.Text());
            SCOPED_TRACE("after edit " + std::to_string(version - 1) + " of round " +
                         std::to_string(round) + ":\n" + text.Text());
            ASSERT_EQ(WhatTheClientSees(edited, uri), WhatTheClientSees(fresh, uri));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TheCheckersTable, EditedStory, testing::ValuesIn(Stories()),
                         [](const testing::TestParamInfo<Story>& info) {
                             return std::string(info.param.name);
                         });

// A leading comment block and an author's section between two dialogs; no
// message names a line.
const std::string kNotes =
    "; The lighthouse, a story\n; written for the tests\n\n[dialog0]\nmessage = start\n"
    "firstAnswer = on\nfirstDirection = 1\nimage = p.png\n[notes]\ntodo = the ending\n"
    "a bare line\n[dialog1]\nmessage = one\nfirstAnswer = back\nfirstDirection = 0\n";
// Dropped lines above a comment, a dialog written twice (its message names
// the first one's line) and an author's section at the end.
const std::string kDropped =
    "message = above everything\n; then a comment\n[dialog0]\nmessage = start\n"
    "firstAnswer = on\nfirstDirection = 1\n[dialog1]\nmessage = one\n[dialog1]\n"
    "message = never read\n[notes]\nx = 1\n";

// A byte-order mark before a dropped line, whose range counts the mark.
const std::string kMarked = "\xEF\xBB\xBFstray\n; marked\n[dialog0]\nmessage = a\n";

// One edit, and whether reading the part it stays inside again alone tells.
struct OneEdit {
    const char* name;
    const std::string* story;
    TextPosition start;
    TextPosition end;
    const char* typed;
    bool readAlone;
};

constexpr std::size_t kLineEnd = 1000;

// clang-format off
const OneEdit kOneEdits[] = {
    {"LetterInTheLeadingComment", &kNotes, {0, 5}, {0, 5}, "x", true},
    {"LineEndInTheLeadingComment", &kNotes, {0, 5}, {0, 5}, "\n", true},
    {"KeyTypedInTheLeadingComment", &kNotes, {1, kLineEnd}, {1, kLineEnd}, "\nmessage = hidden", true},
    {"BlankLineAboveTheFirstDialogRemoved", &kNotes, {1, kLineEnd}, {2, 0}, "", true},
    {"FirstCommentLineMadeANonComment", &kNotes, {0, 0}, {0, 1}, "", true},
    {"LineNamingTheCommentBlockDeleted", &kNotes, {0, 0}, {1, 0}, "", true},
    {"HeaderTypedAboveTheFirstDialog", &kNotes, {2, 0}, {2, 0}, "[dialog0]", false},
    {"BrokenHeaderTypedAboveTheFirstDialog", &kNotes, {2, 0}, {2, 0}, "[dialog0] x", true},
    {"EditUpToTheFirstHeader", &kNotes, {2, 0}, {3, 0}, "", false},
    {"LetterInAnAuthorsSection", &kNotes, {9, 4}, {9, 4}, "x", true},
    {"LineEndInAnAuthorsSection", &kNotes, {9, kLineEnd}, {9, kLineEnd}, "\n", true},
    {"AuthorsLineMadeADialogsHeader", &kNotes, {10, 0}, {10, kLineEnd}, "[dialog2]", false},
    {"AuthorsLineMadeABrokenHeader", &kNotes, {10, 0}, {10, kLineEnd}, "[dialog2] later", true},
    {"AuthorsSectionRenamedAsADialog", &kNotes, {8, 1}, {8, 6}, "dialog2", false},
    {"EditAcrossAnAuthorsSectionAndTheNextHeader", &kNotes, {10, 3}, {11, 3}, "", false},
    {"LetterInADroppedLine", &kDropped, {0, 3}, {0, 3}, "x", true},
    {"DroppedLineMadeAComment", &kDropped, {0, 0}, {0, 0}, ";", true},
    {"LineEndAboveALineAMessageNames", &kDropped, {0, kLineEnd}, {0, kLineEnd}, "\n", false},
    {"LetterInADialogsSecondSection", &kDropped, {9, 3}, {9, 3}, "x", false},
    {"LetterInAnAuthorsLastSection", &kDropped, {11, 1}, {11, 1}, "y", true},
    {"LetterAfterTheByteOrderMark", &kMarked, {0, 1}, {0, 1}, "x", true},
    {"ByteOrderMarkDeleted", &kMarked, {0, 0}, {0, 1}, "", true},
    {"LineEndAfterTheByteOrderMark", &kMarked, {0, 1}, {0, 1}, "\n", true},
};
// clang-format on

class OneEditedStory : public testing::TestWithParam<OneEdit> {};

TEST_P(OneEditedStory, IsReadAgainInPartOnlyWhereThatTellsAndLooksOpenedAfresh) {
    const OneEdit& edit = GetParam();
    TempFolder folder;
    WriteBrokenStory({edit.name, *edit.story, {{"pictures/p.png", "PNG"}}, ""}, folder);
    const std::string uri = FileUri((folder.Path() / "game.ini").string());
    ServerRig edited;
    edited.Open(uri, *edit.story);
    edited.Diagnostics(uri);
    edited.Notify(
        "textDocument/didChange",
        {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", 2}}},
         {"contentChanges",
          QJsonArray{QJsonObject{
              {"range", QJsonObject{{"start", PositionJson(edit.start.line, edit.start.character)},
                                    {"end", PositionJson(edit.end.line, edit.end.character)}}},
              {"text", edit.typed}}}}});

    TextDocument text(*edit.story);
    const std::shared_ptr<StoryAnalysis> analysis =
        AnalyseStoryText(folder.Path().string(), text.Text(), kIniSizeLimit);
    const std::size_t begin = text.OffsetOf(edit.start, PositionEncoding::Utf16);
    const std::size_t end = text.OffsetOf(edit.end, PositionEncoding::Utf16);
    const std::optional<EditedPart> part = EditedPartOf(*analysis, text, begin, end);
    const auto linesBefore = static_cast<std::ptrdiff_t>(text.LineCount());
    text.Replace(begin, end, edit.typed);
    const auto linesAdded = static_cast<std::ptrdiff_t>(text.LineCount()) - linesBefore;
    EXPECT_EQ(part && ReanalysePart(*analysis, folder.Path().string(), text, *part, linesAdded),
              edit.readAlone);

    ServerRig fresh;
    fresh.Open(uri, text.Text());
    SCOPED_TRACE("after the edit:\n" + text.Text());
    EXPECT_EQ(WhatTheClientSees(edited, uri), WhatTheClientSees(fresh, uri));
}

INSTANTIATE_TEST_SUITE_P(AboveTheDialogsAndBetweenThem, OneEditedStory,
                         testing::ValuesIn(kOneEdits),
                         [](const testing::TestParamInfo<OneEdit>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
