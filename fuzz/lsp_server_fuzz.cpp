// Arbitrary bytes as what an editor sends the language server: framed
// messages in pieces of any size, edits at any positions and requests at any
// place of a story. The server must answer or ignore each of them and never
// fail; every message it sends must be a JSON object.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "check/lsp/language_server.h"
#include "check/lsp/message_framing.h"
#include "check/lsp/story_view.h"
#include "fuzz_folder.h"

namespace {

// A byte picks one of these nine methods by its remainder: byte 20 gives 20 % 9 = 2,
// textDocument/references.
constexpr const char* kRequests[] = {
    "textDocument/definition", "textDocument/hover",          "textDocument/references",
    "textDocument/completion", "textDocument/prepareRename",  "textDocument/rename",
    "textDocument/codeAction", "textDocument/documentSymbol", "textDocument/foldingRange"};

// Every run starts from this text, which has multibyte characters, a misspelled key and no dialog2
// between dialog1 and dialog3.
const std::string kStory =
    "[dialog0]\nmessage = Жук 😀\nfirstAnswer = 1. on\nfirstDirection = 1\n"
    "secondAnswer = 2\nsecondDirection = 9\nimage = p.png\nprevMusicStop = yes\nmesage = x\n"
    "[dialog1]\nmessage = end\nfirstAnswer = back\nfirstDirection = 0\n[dialog3]\nmessage=gap\n";

// The input, read a piece at a time; past its end every read gives zeros.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view Bytes(std::size_t count) {
        // Clamps to what is left: asking for 200 bytes with 5 left gives 5, and at the end an
        // empty view.
        count = std::min(count, size_ - std::min(at_, size_));
        // The view points into the fuzzer's buffer, so it is valid only during this call.
        const std::string_view bytes(reinterpret_cast<const char*>(data_) + at_, count);
        at_ += count;
        return bytes;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string Framed(const QJsonObject& message) {
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    return FramedMessage(std::string_view(body.data(), static_cast<std::size_t>(body.size())));
}

// Takes two bytes, giving values below 24 and 48; kStory has 15 lines, so positions past its end
// also occur.
QJsonObject PositionFrom(Input& input) {
    return PositionJson(input.Byte() % 24, input.Byte() % 48);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the URI is built once per process and shared by every input.
    static const std::string uri = FileUri((FuzzFolder() / "game.ini").string());
    std::ostringstream log;
    LanguageServer server(
        [](const QJsonObject& message) {
            // Aborting turns a malformed outgoing message into a crash that libFuzzer records.
            if (message.isEmpty() || !message.contains("jsonrpc")) {
                std::fprintf(stderr, "the server sent a message without jsonrpc\n");
                std::abort();
            }
        },
        log);
    MessageReader reader(4096);
    // One chunk can complete zero, one or several messages; each one is handed to the server
    // before the next chunk arrives.
    const auto feed = [&](std::string_view bytes) {
        reader.Feed(bytes);
        while (const std::optional<MessageReader::Item> item = reader.Next()) {
            server.Receive(*item);
        }
    };
    Input input(data, size);
    const QJsonObject utf8{{"general", QJsonObject{{"positionEncodings", QJsonArray{"utf-8"}}}}};
    // The first byte decides whether the client offers the utf-8 position encoding: odd offers it,
    // even offers none.
    feed(Framed(
        {{"jsonrpc", "2.0"},
         {"id", 1},
         {"method", "initialize"},
         {"params", QJsonObject{{"capabilities", input.Byte() % 2 ? utf8 : QJsonObject{}}}}}));
    feed(Framed(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          QJsonObject{{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)},
                                                   {"version", 1},
                                                   {"text", QString::fromStdString(kStory)}}}}}}));
    const QJsonObject document{{"uri", QString::fromStdString(uri)}};
    // The initialize request took id 1, and each request below takes the next one, so no two ids
    // repeat.
    int id = 2;
    // Raw bytes may carry any message, so the loop also stops once the server reports it has
    // ended.
    while (!input.Done() && !server.Ended()) {
        const std::uint8_t op = input.Byte();
        switch (op % 4) {
            case 0:  // raw bytes, framing and all
                // Up to 255 raw bytes can leave a frame half read, and the framed messages that
                // follow then land inside it.
                feed(input.Bytes(input.Byte()));
                break;
            case 1: {  // an edit at any range
                // Start and end come from separate bytes, so the end can come before the start.
                const QJsonObject range{{"start", PositionFrom(input)},
                                        {"end", PositionFrom(input)}};
                // Up to 15 bytes; fromUtf8 turns invalid sequences into replacement characters, so
                // the edit is always valid text.
                const std::string_view text = input.Bytes(input.Byte() % 16);
                feed(
                    Framed({{"jsonrpc", "2.0"},
                            {"method", "textDocument/didChange"},
                            {"params",
                             QJsonObject{
                                 {"textDocument", document},
                                 {"contentChanges",
                                  QJsonArray{QJsonObject{
                                      {"range", range},
                                      {"text", QString::fromUtf8(text.data(), text.size())}}}}}}}));
                break;
            }
            case 2: {  // a request at any place
                const char* method = kRequests[input.Byte() % std::size(kRequests)];
                const QJsonObject position = PositionFrom(input);
                // One params object serves all nine methods, so each of them gets position, range,
                // newName (a digit from 0 to 5) and context.
                QJsonObject params{
                    {"textDocument", document},
                    {"position", position},
                    {"range", QJsonObject{{"start", position}, {"end", PositionFrom(input)}}},
                    {"newName", QString::number(input.Byte() % 6)},
                    {"context", QJsonObject{{"includeDeclaration", true}}}};
                feed(Framed(
                    {{"jsonrpc", "2.0"}, {"id", id++}, {"method", method}, {"params", params}}));
                break;
            }
            case 3:
                server.PublishDueDiagnostics();
                break;
        }
    }
    // A final publish sends any diagnostics still pending through the checking sender.
    server.PublishDueDiagnostics();
    return 0;
}
