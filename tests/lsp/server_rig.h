#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sstream>
#include <string>
#include <vector>

#include "check/lsp/language_server.h"
#include "check/lsp/story_view.h"
#include "check/lsp/text_document.h"

// A language server driven by messages in memory, as a client would send
// them, with everything it sends kept in order.
class ServerRig {
  public:
    explicit ServerRig(QJsonObject capabilities = {}, std::size_t storyLimit = kIniSizeLimit)
        : server([this](const QJsonObject& message) { sent.push_back(message); }, log, storyLimit) {
        Request("initialize", {{"capabilities", capabilities}});
        Notify("initialized", {});
    }

    // The whole answer to a request.
    QJsonObject Request(const QString& method, const QJsonObject& params) {
        const int id = nextId++;
        sent.clear();
        server.Handle({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        for (const QJsonObject& message : sent) {
            if (message["id"] == id) {
                return message;
            }
        }
        return {};
    }
    QJsonValue Result(const QString& method, const QJsonObject& params) {
        return Request(method, params)["result"];
    }
    void Notify(const QString& method, const QJsonObject& params) {
        server.Handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    // What the server answers one raw body with.
    std::vector<QJsonObject> Answers(const std::string& body) {
        sent.clear();
        server.Receive({MessageReader::Outcome::Message, body});
        return sent;
    }

    void Open(const std::string& uri, const std::string& text) {
        Notify("textDocument/didOpen",
               {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)},
                                             {"languageId", "ini"},
                                             {"version", 1},
                                             {"text", EditorText(text)}}}});
    }
    // The text as an editor holds it; QString::fromStdString alone would drop
    // a byte-order mark at its start.
    static QString EditorText(const std::string& text) {
        if (ByteOrderMarkLength(text) == 0) {
            return QString::fromStdString(text);
        }
        return QChar(0xFEFF) + QString::fromStdString(text.substr(ByteOrderMarkLength(text)));
    }
    // The diagnostics the server publishes for the uri once it is due.
    QJsonArray Diagnostics(const std::string& uri) {
        sent.clear();
        server.PublishDueDiagnostics();
        for (const QJsonObject& message : sent) {
            const QJsonObject params = message["params"].toObject();
            if (message["method"] == "textDocument/publishDiagnostics" &&
                params["uri"] == QString::fromStdString(uri)) {
                return params["diagnostics"].toArray();
            }
        }
        return {};
    }

    static QJsonObject At(const std::string& uri, std::size_t line, std::size_t character) {
        return {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}},
                {"position", PositionJson(line, character)}};
    }

    std::ostringstream log;
    std::vector<QJsonObject> sent;
    LanguageServer server;
    int nextId = 1;
};

// The text after applying a list of text edits, as a client applies them.
inline std::string AppliedEdits(const std::string& text, const QJsonArray& edits,
                                PositionEncoding encoding = PositionEncoding::Utf16) {
    TextDocument document(text);
    // Edits of one list do not overlap; applying the last first keeps the
    // positions of the others.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<std::string> texts;
    for (const QJsonValue& value : edits) {
        const QJsonObject range = value["range"].toObject();
        spans.emplace_back(document.OffsetOf(PositionOf(range["start"].toObject()), encoding),
                           document.OffsetOf(PositionOf(range["end"].toObject()), encoding));
        texts.push_back(value["newText"].toString().toStdString());
    }
    std::vector<std::size_t> order(spans.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return spans[a].first > spans[b].first; });
    std::string result = text;
    for (const std::size_t i : order) {
        result.replace(spans[i].first, spans[i].second - spans[i].first, texts[i]);
    }
    return result;
}

inline std::string Compact(const QJsonValue& value) {
    QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Compact).toStdString();
}
