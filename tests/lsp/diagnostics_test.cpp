// The server's diagnostics against the checker as a user runs it.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <string>
#include <vector>

#include "check/broken_stories.h"
#include "lsp/server_rig.h"
#include "story/text_encoding.h"
#include "support/table_rows.h"

namespace {

// Maps the protocol's severity numbers 1, 2 and 3 to the checker's words, so both sides become
// comparable strings; index 0 stays empty because the protocol starts counting at 1.
const char* const kSeverityNames[] = {"", "error", "warning", "note"};

// "LINE severity [id] message" of each finding of quillmere-check --format=json.
std::vector<std::string> CheckerFindings(const TempFolder& folder) {
    // Runs the checker the way a user would, on the whole folder, and waits up to two minutes. If
    // the output is not a JSON array, QJsonDocument yields an empty array, so the result is simply
    // no findings.
    QProcess check;
    check.start(CHECK_PROGRAM, {"--format=json", QString::fromStdString(folder.Path().string())});
    check.waitForFinished(120000);
    std::vector<std::string> findings;
    for (const QJsonValue& value : QJsonDocument::fromJson(check.readAllStandardOutput()).array()) {
        // Builds one string per finding in the shape "LINE severity [id] message", using the
        // checker's own line numbers.
        findings.push_back(std::to_string(value["line"].toInt()) + " " +
                           value["severity"].toString().toStdString() + " [" +
                           value["id"].toString().toStdString() + "] " +
                           value["message"].toString().toStdString());
    }
    return findings;
}

// Builds the same string shape from the server's diagnostics. Protocol lines count from 0, so 1 is
// added to match the checker. Every diagnostic must name quillmere-check as its source.
std::vector<std::string> ServerFindings(const QJsonArray& diagnostics) {
    std::vector<std::string> findings;
    for (const QJsonValue& value : diagnostics) {
        EXPECT_EQ(value["source"], "quillmere-check");
        findings.push_back(std::to_string(value["range"]["start"]["line"].toInt() + 1) + " " +
                           kSeverityNames[value["severity"].toInt()] + " [" +
                           value["code"].toString().toStdString() + "] " +
                           value["message"].toString().toStdString());
    }
    return findings;
}

class BrokenStoryDiagnostics : public testing::TestWithParam<BrokenStory> {};

TEST_P(BrokenStoryDiagnostics, EqualTheCheckerOnTheSavedFile) {
    TempFolder folder;
    // Writes the row's story files, then overwrites game.ini with the text after a round trip
    // through QString. Bytes that are not UTF-8 are thereby replaced, so the checker reads on disk
    // exactly what the server was handed.
    WriteBrokenStory(GetParam(), folder);
    // An editor holds text, never bytes that are not UTF-8: what it holds is
    // what it saves.
    const std::string held = QString::fromStdString(GetParam().story).toStdString();
    folder.Write("game.ini", held);
    ServerRig rig;
    // The server and the checker must name the same file, so the document URI is built from the
    // file's real path.
    const std::string uri = FileUri((folder.Path() / "game.ini").string());
    rig.Open(uri, held);
    EXPECT_EQ(ServerFindings(rig.Diagnostics(uri)), CheckerFindings(folder));
}

INSTANTIATE_TEST_SUITE_P(TheCheckersTable, BrokenStoryDiagnostics,
                         testing::ValuesIn(BrokenStories()),
                         [](const testing::TestParamInfo<BrokenStory>& info) {
                             return std::string(info.param.name);
                         });

TEST(Utf16StoryDiagnostics, EqualTheCheckerOnTheUtf16File) {
    // The editor holds the UTF-8 text of a UTF-16 file; its lines are the
    // file's lines.
    const std::string text =
        "[dialog0]\r\nmessage=\xC3\xA9t\xC3\xA9\r\n\r\nfirstDirection=x\r\nmesage=\xD0\x96\r\n";
    // The file on disk is UTF-16 little-endian with CRLF line ends, while the server gets the
    // UTF-8 text. The bad direction "x" and the misspelt key "mesage" must give exactly two
    // findings, on the same lines in both.
    TempFolder folder;
    folder.Write("game.ini", EncodeText(text, TextEncoding::Utf16LittleEndian));
    ServerRig rig;
    const std::string uri = FileUri((folder.Path() / "game.ini").string());
    rig.Open(uri, text);
    const std::vector<std::string> checker = CheckerFindings(folder);
    EXPECT_EQ(checker.size(), 2U);
    EXPECT_EQ(ServerFindings(rig.Diagnostics(uri)), checker);
}

struct RangeCase {
    const char* name;
    std::string story;
    // Which position encoding the client negotiates, and so which unit the character columns below
    // count in.
    PositionEncoding encoding;
    // The first diagnostic's range: line, first and last character.
    std::size_t line;
    std::size_t start;
    std::size_t end;
};

class DiagnosticRange : public testing::TestWithParam<RangeCase> {};

TEST_P(DiagnosticRange, CoversThePartTheFindingIsAbout) {
    const RangeCase& c = GetParam();
    TempFolder folder;
    const std::string uri = FileUri(folder.Write("game.ini", c.story).string());
    QJsonObject capabilities;
    // Only the UTF-8 rows offer encodings. The other rows offer none and rely on the server's
    // default of UTF-16.
    if (c.encoding == PositionEncoding::Utf8) {
        capabilities["general"] = QJsonObject{{"positionEncodings", QJsonArray{"utf-8", "utf-16"}}};
    }
    ServerRig rig(capabilities);
    rig.Open(uri, c.story);
    const QJsonArray diagnostics = rig.Diagnostics(uri);
    ASSERT_FALSE(diagnostics.isEmpty());
    const QJsonObject range = diagnostics[0]["range"].toObject();
    // Compact turns both objects into strings, so a failure prints the whole range rather than one
    // field.
    EXPECT_EQ(Compact(range), Compact(QJsonObject{{"start", PositionJson(c.line, c.start)},
                                                  {"end", PositionJson(c.line, c.end)}}));
}

constexpr auto kUtf16 = PositionEncoding::Utf16;
constexpr auto kUtf8 = PositionEncoding::Utf8;
const std::string kStart = "[dialog0]\nmessage = Жук 😀\nfirstAnswer = 😀 go\n";

// Worked columns: "image = " ends at character 8. "Жук.png" is 7 UTF-16 units, ending at 15, but
// 10 UTF-8 bytes, ending at 18, since each Cyrillic letter takes two bytes. "😀.ogg" is 6 units
// (the emoji is a surrogate pair), ending at 14, or 8 bytes, ending at 16. A byte order mark is
// one UTF-16 unit but three UTF-8 bytes, so the line after it starts at 1 or at 3.
INSTANTIATE_TEST_SUITE_P(
    Parts, DiagnosticRange,
    testing::Values(
        RangeCase{"value of a direction", kStart + "  firstDirection = 9\n", kUtf16, 3, 19, 20},
        RangeCase{"cyrillic value in utf 16",
                  kStart + "firstDirection = 1\nimage = Жук.png\n" + "[dialog1]\nmessage=end\n",
                  kUtf16, 4, 8, 15},
        RangeCase{"cyrillic value in utf 8",
                  kStart + "firstDirection = 1\nimage = Жук.png\n" + "[dialog1]\nmessage=end\n",
                  kUtf8, 4, 8, 18},
        RangeCase{"emoji value in utf 16",
                  kStart + "firstDirection = 1\nmusic = 😀.ogg\n" + "[dialog1]\nmessage=end\n",
                  kUtf16, 4, 8, 14},
        RangeCase{"emoji value in utf 8",
                  kStart + "firstDirection = 1\nmusic = 😀.ogg\n" + "[dialog1]\nmessage=end\n",
                  kUtf8, 4, 8, 16},
        RangeCase{"unknown key", kStart + "firstDirection = 1\n\tmesage = x\n[dialog1]\nm=1\n",
                  kUtf16, 4, 1, 7},
        RangeCase{"header of an unreachable dialog",
                  "[dialog0]\nmessage=a\n [dialog1] \nmessage=b\n", kUtf16, 2, 1, 10},
        RangeCase{"a line that is no header", "[dialog0]\nmessage=a\n[dialog1] ; x\n", kUtf16, 2, 0,
                  13},
        RangeCase{"line one after a byte order mark in utf 16",
                  "\xEF\xBB\xBFkey=1\n[dialog0]\nmessage=a\n", kUtf16, 0, 1, 6},
        RangeCase{"line one after a byte order mark in utf 8",
                  "\xEF\xBB\xBFkey=1\n[dialog0]\nmessage=a\n", kUtf8, 0, 3, 8}),
    [](const testing::TestParamInfo<RangeCase>& info) { return RowName(info.param.name); });

}  // namespace
