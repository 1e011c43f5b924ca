#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "check/lsp/message_framing.h"
#include "check/lsp/outgoing_message.h"
#include "check/lsp/play_from_here.h"
#include "check/lsp/story_view.h"
#include "check/lsp/text_document.h"
#include "story/ini_document.h"

// The language server's side of the protocol: takes the client's messages one
// at a time and sends its answers and notifications through send. Holds only
// the open documents. Every fault of a message is answered or ignored as the
// protocol says; nothing a client sends ends the server but "exit".
class LanguageServer {
  public:
    using Send = std::function<void(const OutgoingMessage& message)>;

    // storyLimit: text of this many bytes or more is not analysed; start
    // starts the player for "Play from here".
    LanguageServer(Send send, std::ostream& log, std::size_t storyLimit = kIniSizeLimit,
                   ProgramStarter start = StartDetached);
    ~LanguageServer();

    // One item the message reader gives: a body or a framing fault.
    void Receive(const MessageReader::Item& item);
    void Handle(const QJsonObject& message);

    // Whether changed stories wait for their diagnostics.
    bool DiagnosticsDue() const;
    void PublishDueDiagnostics();

    bool Ended() const { return ended_; }
    // The exit status the protocol asks for: 0 after shutdown, else 1.
    int ExitStatus() const { return shutDown_ ? 0 : 1; }
    std::size_t OpenDocumentCount() const { return documents_.size(); }

  private:
    struct Document;
    using Handler = QJsonValue (LanguageServer::*)(const QJsonObject& params);

    void HandleRequest(const QJsonValue& id, const QString& method, const QJsonObject& params);
    void HandleNotification(const QString& method, const QJsonObject& params);
    void SendError(const QJsonValue& id, int code, const QString& message);
    void SendResult(const QJsonValue& id, const QJsonValue& result);

    QJsonValue Initialize(const QJsonObject& params);
    QJsonValue Shutdown(const QJsonObject& params);
    QJsonValue DefinitionOf(const QJsonObject& params);
    QJsonValue HoverOf(const QJsonObject& params);
    QJsonValue ReferencesOf(const QJsonObject& params);
    QJsonValue SymbolsOf(const QJsonObject& params);
    QJsonValue FoldingOf(const QJsonObject& params);
    QJsonValue CompletionOf(const QJsonObject& params);
    QJsonValue PrepareRenameOf(const QJsonObject& params);
    QJsonValue RenameOf(const QJsonObject& params);
    QJsonValue CodeActionsOf(const QJsonObject& params);
    QJsonValue CodeLensesOf(const QJsonObject& params);
    QJsonValue ExecuteCommand(const QJsonObject& params);

    void Initialized();
    void DidOpen(const QJsonObject& params);
    void DidChange(const QJsonObject& params);
    void DidClose(const QJsonObject& params);
    void MediaChanged();

    Document* DocumentOf(const QJsonObject& params);
    // The story view of the document a request names; nothing when it is
    // not an open story.
    std::optional<StoryView> StoryOf(const QJsonObject& params);
    const StoryAnalysis& AnalysisOf(Document& document);
    // Reads the one part that the changes since the analysis stayed inside
    // again, or drops the analysis when that does not tell.
    void ReanalyseEditedPart(Document& document, std::ptrdiff_t linesAdded);
    void Publish(Document& document);

    Send send_;
    std::ostream& log_;
    std::size_t storyLimit_;
    ProgramStarter start_;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    bool initialized_ = false;
    bool shutDown_ = false;
    bool ended_ = false;
    bool watchesFiles_ = false;
    std::map<std::string, std::unique_ptr<Document>> documents_;
};
