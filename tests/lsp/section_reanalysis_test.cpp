// An open story after many small edits, read again a section at a time where
// an edit stays inside one, against the same text opened afresh.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <random>
#include <string>

#include "check/broken_stories.h"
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

class EditedStory : public testing::TestWithParam<Story> {};

TEST_P(EditedStory, HasTheDiagnosticsAndOutlineOfItsTextOpenedAfresh) {
    TempFolder folder;
    WriteBrokenStory(GetParam().story, folder);
    const std::string uri = FileUri((folder.Path() / "game.ini").string());
    const QJsonObject document{{"uri", QString::fromStdString(uri)}};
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
            ASSERT_EQ(Compact(edited.Diagnostics(uri)), Compact(fresh.Diagnostics(uri)));
            for (const char* outline :
                 {"textDocument/documentSymbol", "textDocument/foldingRange"}) {
                ASSERT_EQ(Compact(edited.Result(outline, {{"textDocument", document}}).toArray()),
                          Compact(fresh.Result(outline, {{"textDocument", document}}).toArray()));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TheCheckersTable, EditedStory, testing::ValuesIn(Stories()),
                         [](const testing::TestParamInfo<Story>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
