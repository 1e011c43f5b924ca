// The protocol as clients speak it: the life cycle, faulty messages and each
// feature on small stories.

#include <gtest/gtest.h>

#include <QJsonArray>

#include <string>
#include <utility>

#include "check/broken_stories.h"
#include "lsp/server_rig.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

// The JSON-RPC error code of an answer, or 0 when it carries no error, since toInt on a missing
// value gives 0.
int ErrorCode(const QJsonObject& answer) {
    return answer["error"]["code"].toInt();
}

TEST(ServerLifeTest, AnswersOnlyInitializeFirstAndNothingAfterShutdown) {
    std::ostringstream log;
    std::vector<QJsonObject> sent;
    // A server made directly, not through the rig, so it has not been initialized; sent collects
    // every message it writes.
    LanguageServer server([&](const QJsonObject& m) { sent.push_back(m); }, log);
    server.Handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "textDocument/hover"}});
    ASSERT_EQ(sent.size(), 1U);
    // -32002 is the protocol's code for a request that arrives before initialize.
    EXPECT_EQ(ErrorCode(sent[0]), -32002);

    ServerRig rig;
    // The rig has already initialized its server, so a second initialize is refused as an invalid
    // request. After shutdown, every other request is refused the same way.
    EXPECT_EQ(ErrorCode(rig.Request("initialize", {})), -32600);
    EXPECT_TRUE(rig.Request("shutdown", {})["result"].isNull());
    EXPECT_EQ(ErrorCode(rig.Request("textDocument/hover", {})), -32600);
    EXPECT_FALSE(rig.server.Ended());
    rig.Notify("exit", {});
    EXPECT_TRUE(rig.server.Ended());
    EXPECT_EQ(rig.server.ExitStatus(), 0);

    // An exit with no shutdown before it must end with status 1, while the orderly exit above
    // gives 0.
    ServerRig abrupt;
    abrupt.Notify("exit", {});
    EXPECT_EQ(abrupt.server.ExitStatus(), 1);
}

// The server must choose UTF-8 whenever the client lists it, in any position, and UTF-16
// otherwise, even when UTF-32 comes first or the list is empty.
TEST(ServerLifeTest, NegotiatesUtf8WhenOfferedElseUtf16) {
    std::ostringstream log;
    std::vector<QJsonObject> sent;
    const auto encodingFor = [&](const QJsonArray& offered) {
        sent.clear();
        // Each call makes a new server and clears sent, so element 0 is that server's answer to
        // initialize.
        LanguageServer fresh([&](const QJsonObject& m) { sent.push_back(m); }, log);
        fresh.Handle(
            {{"id", 1},
             {"method", "initialize"},
             {"params",
              QJsonObject{{"capabilities", QJsonObject{{"general", QJsonObject{{"positionEncodings",
                                                                                offered}}}}}}}});
        // std::as_const selects QJsonObject's const operator[], which looks a key up without
        // inserting it.
        return std::as_const(sent.at(0))["result"]["capabilities"]["positionEncoding"]
            .toString()
            .toStdString();
    };
    EXPECT_EQ(encodingFor({"utf-16", "utf-8"}), "utf-8");
    EXPECT_EQ(encodingFor({"utf-32", "utf-16"}), "utf-16");
    EXPECT_EQ(encodingFor({}), "utf-16");
}

struct FaultyMessage {
    const char* name;
    std::string body;
    // The error code of the one answer; 0: no answer at all.
    int code;
};

class FaultyMessageTest : public testing::TestWithParam<FaultyMessage> {};

// Feeds one raw message body and collects every answer. Then a normal documentSymbol request, even
// on a document never opened, must still get a result, so no bad message may stop the server.
TEST_P(FaultyMessageTest, GetsItsErrorOrIsIgnored) {
    ServerRig rig;
    const std::vector<QJsonObject> answers = rig.Answers(GetParam().body);
    if (GetParam().code == 0) {
        // The streamed text is built only when the expectation fails, that is, when answers is not
        // empty, so front() has an element.
        EXPECT_TRUE(answers.empty()) << Compact(answers.front());
    } else {
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_EQ(ErrorCode(answers[0]), GetParam().code) << Compact(answers[0]);
    }
    // The server still answers.
    EXPECT_TRUE(rig.Request("textDocument/documentSymbol",
                            {{"textDocument", QJsonObject{{"uri", "file:///none/game.ini"}}}})
                    .contains("result"));
}

// Standard JSON-RPC codes: -32700 for text that is not valid JSON, including bytes that are not
// UTF-8 and a bare number; -32600 for a batch, an object id or a missing method; -32601 for an
// unknown request; -32602 for parameters a method cannot use. Notifications and responses never
// get an answer, even when they are faulty.
INSTANTIATE_TEST_SUITE_P(
    Messages, FaultyMessageTest,
    testing::Values(
        FaultyMessage{"bad json", "{\"id\":1,", -32700},
        FaultyMessage{"not utf 8", "{\"id\":1,\"method\":\"x\xff\"}", -32700},
        FaultyMessage{"a batch", "[{\"id\":1,\"method\":\"shutdown\"}]", -32600},
        FaultyMessage{"a number", "42", -32700},
        FaultyMessage{"unknown request", "{\"id\":1,\"method\":\"workspace/frobnicate\"}", -32601},
        FaultyMessage{"unknown notification", "{\"method\":\"$/frobnicate\"}", 0},
        FaultyMessage{"id that is an object", "{\"id\":{},\"method\":\"shutdown\"}", -32600},
        FaultyMessage{"request without method", "{\"id\":3}", -32600},
        FaultyMessage{"a response to the server", "{\"id\":\"w\",\"result\":null}", 0},
        FaultyMessage{"hover without a document",
                      "{\"id\":1,\"method\":\"textDocument/hover\",\"params\":{}}", -32602},
        FaultyMessage{"hover without a position",
                      "{\"id\":1,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":"
                      "{\"uri\":\"file:///a/game.ini\"}}}",
                      -32602},
        FaultyMessage{"params that are a string",
                      "{\"id\":1,\"method\":\"textDocument/definition\",\"params\":\"x\"}", -32602},
        FaultyMessage{"open without text",
                      "{\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":"
                      "{\"uri\":\"file:///a/game.ini\"}}}",
                      0},
        FaultyMessage{"change of a document never opened",
                      "{\"method\":\"textDocument/didChange\",\"params\":{\"textDocument\":"
                      "{\"uri\":\"file:///b/game.ini\"},\"contentChanges\":[{\"text\":\"x\"}]}}",
                      0}),
    [](const testing::TestParamInfo<FaultyMessage>& info) { return RowName(info.param.name); });

// A story folder with its game.ini open in the server.
class OpenStory : public testing::Test {
  protected:
    // Writes the file as well as opening it, so the checks that read the folder see the same text.
    // The rig is made only after the file exists, with the client capabilities given.
    void Open(const std::string& text, QJsonObject capabilities = {}) {
        story = text;
        uri = FileUri((folder.Path() / "game.ini").string());
        folder.Write("game.ini", text);
        rig = std::make_unique<ServerRig>(capabilities);
        rig->Open(uri, text);
    }
    // Builds the position parameters of a request, then lays the extra keys over them; a key given
    // in more replaces one from At.
    QJsonValue Ask(const QString& method, std::size_t line, std::size_t character,
                   QJsonObject more = {}) {
        QJsonObject params = ServerRig::At(uri, line, character);
        for (auto it = more.begin(); it != more.end(); ++it) {
            params[it.key()] = it.value();
        }
        return rig->Result(method, params);
    }
    QJsonObject Document() const {
        return {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}}};
    }
    // Codes of the diagnostics currently published for the open document, in the server's order.
    std::vector<std::string> Codes() {
        std::vector<std::string> codes;
        for (const QJsonValue& d : rig->Diagnostics(uri)) {
            codes.push_back(d["code"].toString().toStdString());
        }
        return codes;
    }
    // Sends one didChange holding every change in order; later calls pass a higher version.
    void Change(const QJsonArray& changes, int version = 2) {
        rig->Notify("textDocument/didChange",
                    {{"textDocument",
                      QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", version}}},
                     {"contentChanges", changes}});
    }

    TempFolder folder;
    std::string story;
    std::string uri;
    std::unique_ptr<ServerRig> rig;
};

const std::string kStory =
    "[dialog0]\n"  // 0
    "message = Ночь. The ferry has left you on the pier.\n"
    "firstAnswer = 1. Walk up\n"
    "firstDirection = 1\n"
    "secondAnswer = 2. Wait 😀\n"
    "secondDirection = 2\n"  // 5
    "image = pier.png\n"
    "\n"
    "[dialog1]\n"  // 8
    "message = The lighthouse\n"
    "firstAnswer = 1. Back\n"  // 10
    "firstDirection = 2\n"
    "[dialog2]\n"  // 12
    "message = The end\n";
// A second [dialog1] at line 14, never read.
const std::string kStoryWithDuplicate = kStory + "[dialog1]\nmessage = never read\n";

TEST_F(OpenStory, DefinitionLeadsToTheFirstHeaderOfTheDialogAndToMediaFiles) {
    folder.Write("pictures/pier.png", PictureBytes("png"));
    Open(kStory);
    const QJsonValue header = Ask("textDocument/definition", 3, 17);
    EXPECT_EQ(header["range"]["start"]["line"].toInt(), 8) << Compact(header);
    EXPECT_EQ(header["uri"].toString().toStdString(), uri);
    const QJsonValue picture = Ask("textDocument/definition", 6, 10);
    EXPECT_EQ(picture["uri"].toString().toStdString(),
              FileUri((folder.Path() / "pictures/pier.png").string()));
    EXPECT_TRUE(Ask("textDocument/definition", 1, 3).isNull());
}

TEST_F(OpenStory, HoverShowsTheTargetTheIncomingAnswersAndTheMedia) {
    folder.Write("pictures/pier.png", PictureBytes("png"));
    Open(kStoryWithDuplicate);
    EXPECT_EQ(Ask("textDocument/hover", 3, 17)["contents"]["value"].toString().toStdString(),
              "dialog 1\n\nThe lighthouse\n1. Back  → dialog 2");
    EXPECT_EQ(Ask("textDocument/hover", 12, 3)["contents"]["value"].toString().toStdString(),
              "dialog 2: 2 answers lead here\nfrom dialog 0 (second answer), dialog 1 (first "
              "answer)");
    const std::string picture =
        Ask("textDocument/hover", 6, 9)["contents"]["value"].toString().toStdString();
    EXPECT_EQ(picture, "pictures/pier.png: " + std::to_string(PictureBytes("png").size()) +
                           " bytes, 4 × 3 pixels");
    EXPECT_EQ(Ask("textDocument/hover", 14, 2)["contents"]["value"].toString().toStdString(),
              "dialog 1: this section is never read; the first [dialog1] is at line 9");
}

TEST_F(OpenStory, ReferencesListTheDirectionsThatLeadToTheDialog) {
    Open(kStory);
    const QJsonValue found = Ask("textDocument/references", 12, 1,
                                 {{"context", QJsonObject{{"includeDeclaration", true}}}});
    std::vector<int> lines;
    for (const QJsonValue& location : found.toArray()) {
        lines.push_back(location["range"]["start"]["line"].toInt());
    }
    EXPECT_EQ(lines, (std::vector<int>{12, 5, 11}));
    EXPECT_EQ(Ask("textDocument/references", 5, 18,
                  {{"context", QJsonObject{{"includeDeclaration", false}}}})
                  .toArray()
                  .size(),
              2);
}

TEST_F(OpenStory, SymbolsAndFoldingFollowTheSections) {
    Open(kStoryWithDuplicate);
    const QJsonArray symbols = rig->Result("textDocument/documentSymbol", Document()).toArray();
    ASSERT_EQ(symbols.size(), 3);
    EXPECT_EQ(symbols[0]["name"].toString().toStdString(),
              "0: Ночь. The ferry has left you on the…");
    EXPECT_EQ(Compact(symbols[1]["range"]),
              Compact(QJsonObject{{"start", PositionJson(8, 0)}, {"end", PositionJson(11, 18)}}));
    const QJsonArray folds = rig->Result("textDocument/foldingRange", Document()).toArray();
    ASSERT_EQ(folds.size(), 4);
    EXPECT_EQ(folds[0]["startLine"].toInt(), 0);
    EXPECT_EQ(folds[0]["endLine"].toInt(), 6);
}

std::vector<std::string> Labels(const QJsonValue& items) {
    std::vector<std::string> labels;
    for (const QJsonValue& item : items.toArray()) {
        labels.push_back(item["label"].toString().toStdString());
    }
    return labels;
}

TEST_F(OpenStory, CompletionOffersMissingKeysDialogsAndFiles) {
    folder.Write("pictures/pier.png", "x");
    folder.Write("pictures/night/sky.jpg", "x");
    Open(
        "[dialog0]\nmessage = a\nfirstAnswer = go\nfirstDirection = \nimage = p\n\n"
        "[dialog1]\nmessage = Lighthouse keeper\n");
    EXPECT_EQ(Labels(Ask("textDocument/completion", 5, 0)),
              (std::vector<std::string>{"secondAnswer", "secondDirection", "thirdAnswer",
                                        "thirdDirection", "fourthAnswer", "fourthDirection",
                                        "music", "video", "prevMusicStop"}));
    const QJsonValue dialogs = Ask("textDocument/completion", 3, 17);
    EXPECT_EQ(Labels(dialogs), (std::vector<std::string>{"1"}));
    EXPECT_EQ(dialogs[0]["detail"].toString().toStdString(), "Lighthouse keeper");
    const QJsonValue files = Ask("textDocument/completion", 4, 9);
    EXPECT_EQ(Labels(files), (std::vector<std::string>{"night/sky.jpg", "pier.png"}));
    EXPECT_EQ(Compact(files[0]["textEdit"]["range"]),
              Compact(QJsonObject{{"start", PositionJson(4, 8)}, {"end", PositionJson(4, 9)}}));
}

// Media files to create first, the line to ask for actions on, and the title of the action to
// apply.
struct QuickFixCase {
    const char* name;
    std::string story;
    std::vector<std::pair<std::string, std::string>> media;
    std::size_t line;
    std::string title;
};

class QuickFixTest : public testing::TestWithParam<QuickFixCase> {};

// Asks for actions on an empty range at the start of the line, applies the chosen action's edits,
// and remembers the code of the first diagnostic the action names. A new server opened on the
// fixed text must report no diagnostic with that code.
TEST_P(QuickFixTest, ItsEditRemovesTheFinding) {
    const QuickFixCase& c = GetParam();
    TempFolder folder;
    for (const auto& [name, bytes] : c.media) {
        folder.Write(name, bytes);
    }
    const std::string uri = FileUri(folder.Write("game.ini", c.story).string());
    ServerRig rig;
    rig.Open(uri, c.story);
    const QJsonArray before = rig.Diagnostics(uri);
    const QJsonObject line{{"start", PositionJson(c.line, 0)}, {"end", PositionJson(c.line, 0)}};
    const QJsonArray actions =
        rig.Result("textDocument/codeAction",
                   {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}},
                    {"range", line},
                    {"context", QJsonObject{{"diagnostics", QJsonArray{}}}}})
            .toArray();
    const QJsonValue* chosen = nullptr;
    for (const QJsonValue& action : actions) {
        if (action["title"].toString().toStdString() == c.title) {
            chosen = &action;
        }
    }
    ASSERT_NE(chosen, nullptr) << Compact(actions);
    const std::string fixed =
        AppliedEdits(c.story, (*chosen)["edit"]["changes"][QString::fromStdString(uri)].toArray());
    const std::string code = (*chosen)["diagnostics"][0]["code"].toString().toStdString();
    // The fixed text also goes to disk, so the checks that read the folder judge the same story.
    folder.Write("game.ini", fixed);
    ServerRig after;
    after.Open(uri, fixed);
    for (const QJsonValue& diagnostic : after.Diagnostics(uri)) {
        EXPECT_NE(diagnostic["code"].toString().toStdString(), code) << fixed;
    }
}

// The stub row uses CRLF line ends and no final newline, so the added [dialog1] must join the text
// cleanly.
INSTANTIATE_TEST_SUITE_P(
    Findings, QuickFixTest,
    testing::Values(
        QuickFixCase{
            "unknown key", "[dialog0]\nmesage = a\n", {}, 1, "Replace the key with message"},
        QuickFixCase{"direction outside set to 0",
                     "[dialog0]\nfirstAnswer = a\nfirstDirection = 7\n",
                     {},
                     2,
                     "Set the direction to 0"},
        QuickFixCase{"direction to the next free number gets a stub",
                     "[dialog0]\r\nfirstAnswer = a\r\nfirstDirection = 1",
                     {},
                     2,
                     "Add [dialog1] at the end"},
        QuickFixCase{
            "flag word", "[dialog0]\nmessage = a\nprevMusicStop = yes\n", {}, 2, "Write 1"},
        QuickFixCase{"missing media with a close name",
                     "[dialog0]\nmessage = a\nmusic = thme.ogg\n",
                     {{"music/theme.ogg", "x"}},
                     2,
                     "Use music/theme.ogg"}),
    [](const testing::TestParamInfo<QuickFixCase>& info) { return RowName(info.param.name); });

TEST_F(OpenStory, RenameSwapsTwoDialogsAndEveryDirectionToThem) {
    Open(kStory);
    const QJsonObject prepared = Ask("textDocument/prepareRename", 8, 3).toObject();
    EXPECT_EQ(prepared["placeholder"], "1");
    EXPECT_EQ(Compact(prepared["range"]),
              Compact(QJsonObject{{"start", PositionJson(8, 7)}, {"end", PositionJson(8, 8)}}));
    const QJsonValue edit = Ask("textDocument/rename", 3, 17, {{"newName", "2"}});
    const std::string renamed =
        AppliedEdits(story, edit["changes"][QString::fromStdString(uri)].toArray());
    EXPECT_EQ(renamed,
              "[dialog0]\n"
              "message = Ночь. The ferry has left you on the pier.\n"
              "firstAnswer = 1. Walk up\n"
              "firstDirection = 2\n"
              "secondAnswer = 2. Wait 😀\n"
              "secondDirection = 1\n"
              "image = pier.png\n"
              "\n"
              "[dialog2]\n"
              "message = The lighthouse\n"
              "firstAnswer = 1. Back\n"
              "firstDirection = 1\n"
              "[dialog1]\n"
              "message = The end\n");
}

// With a byte order mark in front, the header's number moves from character 7 to 8. The rename
// must keep the three mark bytes and still swap dialogs 1 and 2.
TEST_F(OpenStory, ColumnsOfLineOneCountTheByteOrderMarkOfTheEditorsText) {
    // U+FEFF is one UTF-16 unit before "[dialog0]".
    Open("\xEF\xBB\xBF" + kStory);
    const QJsonObject prepared = Ask("textDocument/prepareRename", 0, 8).toObject();
    EXPECT_EQ(prepared["placeholder"], "0");
    EXPECT_EQ(Compact(prepared["range"]),
              Compact(QJsonObject{{"start", PositionJson(0, 8)}, {"end", PositionJson(0, 9)}}));
    const QJsonValue edit = Ask("textDocument/rename", 3, 17, {{"newName", "2"}});
    const std::string renamed =
        AppliedEdits(story, edit["changes"][QString::fromStdString(uri)].toArray());
    EXPECT_EQ(renamed.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(renamed.find("firstDirection = 2\n"), std::string::npos);
    EXPECT_NE(renamed.find("[dialog2]\nmessage = The lighthouse"), std::string::npos);
}

struct RefusedRename {
    const char* name;
    std::size_t line;
    std::size_t character;
    const char* newName;
    const char* message;
};

// Combines the OpenStory fixture with a parameter row, so each row can use Open and uri.
class RefusedRenameTest : public OpenStory, public testing::WithParamInterface<RefusedRename> {};

TEST_P(RefusedRenameTest, SaysWhy) {
    Open(
        "[dialog0]\nfirstAnswer = a\nfirstDirection = 1\n[dialog1]\nfirstAnswer = b\n"
        "firstDirection = 2\n[dialog2]\nmessage = c\n[dialog2]\nmessage = d\n");
    QJsonObject params = ServerRig::At(uri, GetParam().line, GetParam().character);
    params["newName"] = GetParam().newName;
    const QJsonObject answer = rig->Request("textDocument/rename", params);
    EXPECT_EQ(answer["error"]["code"].toInt(), -32803) << Compact(answer);
    EXPECT_NE(answer["error"]["message"].toString().toStdString().find(GetParam().message),
              std::string::npos)
        << Compact(answer);
}

INSTANTIATE_TEST_SUITE_P(
    Renames, RefusedRenameTest,
    testing::Values(RefusedRename{"the start", 0, 3, "2", "dialog 0 is the start"},
                    RefusedRename{"to the start", 3, 3, "0", "dialog 0 is the start"},
                    RefusedRename{"outside the table", 2, 17, "3", "dialog 3 is outside"},
                    RefusedRename{"a name that is no number", 2, 17, "two", "is its number"},
                    RefusedRename{"a duplicate section", 3, 3, "2", "[dialog2]"},
                    RefusedRename{"nothing to rename here", 1, 3, "2", "on its header's number"}),
    [](const testing::TestParamInfo<RefusedRename>& info) { return RowName(info.param.name); });

TEST_F(OpenStory, IncrementalChangesWithOddPositionsKeepTheTextInStep) {
    Open("[dialog0]\nmessage = Жук\nfirstAnswer = go\nfirstDirection = 5\n");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"direction-outside"}));
    const auto range = [](std::size_t l1, std::size_t c1, std::size_t l2, std::size_t c2) {
        return QJsonObject{{"start", PositionJson(l1, c1)}, {"end", PositionJson(l2, c2)}};
    };
    // An inverted range, one past its line's end and one past the text's end.
    Change({QJsonObject{{"range", range(3, 18, 3, 17)}, {"text", "0"}},
            QJsonObject{{"range", range(1, 99, 1, 99)}, {"text", " 😀"}},
            QJsonObject{{"range", range(40, 0, 41, 3)}, {"text", "[dialog9]\n"}}});
    EXPECT_EQ(Codes(), (std::vector<std::string>{"answer-leads-nowhere", "unread-after-gap"}));
    EXPECT_EQ(Ask("textDocument/hover", 1, 15), QJsonValue::Null);
    // A change with no range replaces the whole text, after which nothing is found, and a hover
    // far past the end gets null.
    Change({QJsonObject{{"text", "[dialog0]\nmessage=a\n"}}}, 3);
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(Ask("textDocument/hover", 900, 900).isNull());
}

// Two documents are open, and only game.ini gets a diagnostic, for the key "mesage". Closing it
// must leave one document open and publish one empty list for it, which clears its diagnostics in
// the client.
TEST(ServerDocumentsTest, ClosingFreesTheDocumentAndClearsItsDiagnostics) {
    ServerRig rig;
    rig.Open("file:///tmp/a/game.ini", "[dialog0]\nmesage=a\n");
    rig.Open("file:///tmp/a/notes.txt", "[dialog0]\nmesage=a\n");
    EXPECT_EQ(rig.server.OpenDocumentCount(), 2U);
    EXPECT_EQ(rig.Diagnostics("file:///tmp/a/game.ini").size(), 1);
    EXPECT_FALSE(rig.server.DiagnosticsDue());
    rig.sent.clear();
    rig.Notify("textDocument/didClose",
               {{"textDocument", QJsonObject{{"uri", "file:///tmp/a/game.ini"}}}});
    EXPECT_EQ(rig.server.OpenDocumentCount(), 1U);
    ASSERT_EQ(rig.sent.size(), 1U);
    EXPECT_TRUE(std::as_const(rig.sent[0])["params"]["diagnostics"].toArray().isEmpty());
}

TEST(ServerDocumentsTest, AStoryOverTheSizeLimitGetsOneDiagnostic) {
    ServerRig rig({}, 64);
    rig.Open("file:///tmp/b/GAME.INI", "[dialog0]\nmessage=" + std::string(100, 'a') + "\n");
    const QJsonArray diagnostics = rig.Diagnostics("file:///tmp/b/GAME.INI");
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_EQ(diagnostics[0]["range"]["start"]["line"].toInt(), 0);
    EXPECT_EQ(diagnostics[0]["code"], "story-unreadable");
}

// A client that can register for watched files. Once the music file exists, a change notification
// with type 1 (created) must make the server publish again without missing-media.
TEST_F(OpenStory, WatchedMediaFilesRepublishTheDiagnostics) {
    const QJsonObject watching{
        {"workspace",
         QJsonObject{{"didChangeWatchedFiles", QJsonObject{{"dynamicRegistration", true}}}}}};
    Open("[dialog0]\nmessage = a\nmusic = theme.ogg\n", watching);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"missing-media"}));
    folder.Write("music/theme.ogg", "x");
    rig->Notify("workspace/didChangeWatchedFiles",
                {{"changes", QJsonArray{QJsonObject{
                                 {"uri", QString::fromStdString(FileUri(
                                             (folder.Path() / "music/theme.ogg").string()))},
                                 {"type", 1}}}}});
    EXPECT_TRUE(Codes().empty());
}

// The registration is sent only after the initialized notification, so it is the second message
// after the answer to initialize.
TEST(ServerLifeTest, RegistersForMediaFilesWhenTheClientCanWatch) {
    std::ostringstream log;
    std::vector<QJsonObject> sent;
    LanguageServer server([&](const QJsonObject& m) { sent.push_back(m); }, log);
    server.Handle(
        {{"id", 1},
         {"method", "initialize"},
         {"params",
          QJsonObject{{"capabilities",
                       QJsonObject{{"workspace", QJsonObject{{"didChangeWatchedFiles",
                                                              QJsonObject{{"dynamicRegistration",
                                                                           true}}}}}}}}}});
    server.Handle({{"method", "initialized"}, {"params", QJsonObject{}}});
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[1]["method"], "client/registerCapability");
    EXPECT_EQ(std::as_const(sent[1])["params"]["registrations"][0]["method"],
              "workspace/didChangeWatchedFiles");
}

TEST(PlayFromHereTest, LensesOnReadHeadersStartThePlayerAtTheirDialog) {
    TempFolder folder;
    const std::string uri = FileUri(folder.Write("game.ini", kStoryWithDuplicate).string());
    std::vector<std::vector<std::string>> started;
    std::ostringstream log;
    std::vector<QJsonObject> sent;
    // The last argument stands in for starting a process: it records each command line and reports
    // success, so nothing is run.
    LanguageServer server([&](const QJsonObject& m) { sent.push_back(m); }, log, kIniSizeLimit,
                          [&](const std::vector<std::string>& commandLine) {
                              started.push_back(commandLine);
                              return true;
                          });
    // Clears sent before each request, so back() is that request's answer.
    const auto request = [&](const QString& method, const QJsonObject& params) {
        sent.clear();
        server.Handle({{"jsonrpc", "2.0"}, {"id", 7}, {"method", method}, {"params", params}});
        return sent.back();
    };
    request("initialize", {});
    server.Handle(
        {{"method", "textDocument/didOpen"},
         {"params",
          QJsonObject{{"textDocument",
                       QJsonObject{{"uri", QString::fromStdString(uri)},
                                   {"text", QString::fromStdString(kStoryWithDuplicate)}}}}}});
    const QJsonArray lenses =
        request("textDocument/codeLens",
                {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}}})["result"]
            .toArray();
    std::vector<int> lines;
    for (const QJsonValue& lens : lenses) {
        lines.push_back(lens["range"]["start"]["line"].toInt());
    }
    // The second [dialog1] is never read and gets none.
    EXPECT_EQ(lines, (std::vector<int>{0, 8, 12}));
    const QJsonObject command = lenses[2]["command"].toObject();
    EXPECT_EQ(command["title"], "Play from here");
    const QJsonObject answer =
        request("workspace/executeCommand",
                {{"command", command["command"]}, {"arguments", command["arguments"]}});
    EXPECT_TRUE(answer.contains("result")) << Compact(answer);
    ASSERT_EQ(started.size(), 1U);
    // The player is started with --dialog and the lens's dialog number, then the story folder;
    // element 0 is the player's path.
    EXPECT_EQ(std::vector<std::string>(started[0].begin() + 1, started[0].end()),
              (std::vector<std::string>{"--dialog", "2", folder.Path().string()}));
    EXPECT_TRUE(started[0][0].ends_with("/quillmere"));
    // Dialog 9 is not in the story, so the command is refused with -32803 and nothing more is
    // started.
    const QJsonObject outside = request(
        "workspace/executeCommand", {{"command", command["command"]},
                                     {"arguments", QJsonArray{QString::fromStdString(uri), 9}}});
    EXPECT_EQ(ErrorCode(outside), -32803);
    EXPECT_EQ(started.size(), 1U);
}

}  // namespace
