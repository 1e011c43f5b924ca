/*
 * Runs the language server for story files. Receive takes each framed message and parses it, and
 * Handle routes it either to a request handler, whose result or MessageFault comes back as a
 * response, or to a notification handler, whose errors are only logged. Requests other than
 * initialize are refused until initialize has been handled, all requests are refused after
 * shutdown, and exit is taken in any state. Each open document keeps its text, an analysis that
 * may be missing and its diagnostics writer. An edit either keeps the analysis and reanalyses the
 * one part it touched, or drops the analysis, and AnalysisOf rebuilds it when a feature or a due
 * notification needs it. Only documents whose path names a game.ini get analyses and diagnostics.
 */
#include "check/lsp/language_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "check/lsp/code_actions.h"
#include "check/lsp/completion.h"
#include "check/lsp/diagnostics.h"
#include "check/lsp/navigation.h"
#include "check/lsp/outline_features.h"
#include "check/lsp/rename.h"
#include "check/lsp/section_reanalysis.h"
#include "story/story_loader.h"

namespace {

// The error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// ServerNotInitialized and RequestFailed come from the protocol; the others come from JSON-RPC.
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// This is the protocol's TextDocumentSyncKind for incremental sync: changes arrive as ranges with
// replacement text.
constexpr int kSyncIncremental = 2;

// A fault of the client's message that its answer names.
class MessageFault : public std::runtime_error {
  public:
    // code is the error code sent back in the response to the request that failed.
    MessageFault(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

std::string UriOf(const QJsonObject& params) {
    // Any missing level yields an undefined value, which the isString check refuses with
    // InvalidParams.
    const QJsonValue uri = params["textDocument"].toObject()["uri"];
    if (!uri.isString()) {
        throw MessageFault(kInvalidParams, "textDocument.uri is missing");
    }
    return uri.toString().toStdString();
}

QJsonObject PositionParam(const QJsonObject& params) {
    const QJsonValue position = params["position"];
    if (!position.isObject()) {
        throw MessageFault(kInvalidParams, "position is missing");
    }
    return position.toObject();
}

// The folder of a story file: a local file named game.ini in any letter case.
std::optional<std::string> StoryFolderOfUri(const std::string& uri) {
    const std::string path = PathOfUri(uri);
    const std::filesystem::path file(path);
    // A uri that PathOfUri gives no path for is not a story.
    if (path.empty() || !IniNamesMatch(file.filename().string(), kStoryFileName)) {
        return std::nullopt;
    }
    // The parent folder becomes the document's folder, and the features take it as story.folder,
    // for example to find media below it.
    return file.parent_path().string();
}

bool OffersUtf8(const QJsonObject& capabilities) {
    for (const QJsonValue& offered :
         capabilities["general"].toObject()["positionEncodings"].toArray()) {
        // Only an exact "utf-8" entry counts; otherwise positions stay in UTF-16, the protocol's
        // default.
        if (offered.toString() == "utf-8") {
            return true;
        }
    }
    return false;
}

}  // namespace

// folder is set only for story files. A null analysis means the next AnalysisOf analyses the whole
// text again.
struct LanguageServer::Document {
    std::string uri;
    std::optional<std::string> folder;
    qint64 version = 0;
    TextDocument text;
    std::shared_ptr<StoryAnalysis> analysis;
    // The one part the changes since the analysis stayed inside, if so.
    std::optional<EditedPart> editedPart;
    DiagnosticsWriter diagnostics;
    // This flag is raised by open, change and media changes, and cleared by PublishDueDiagnostics.
    bool diagnosticsDue = false;
};

LanguageServer::LanguageServer(Send send, std::ostream& log, std::size_t storyLimit,
                               ProgramStarter start)
    : send_(std::move(send)), log_(log), storyLimit_(storyLimit), start_(std::move(start)) {}

LanguageServer::~LanguageServer() = default;

void LanguageServer::Receive(const MessageReader::Item& item) {
    // A bad header gets no reply because no id can be known. A message that is too large is
    // answered with a null id.
    switch (item.outcome) {
        case MessageReader::Outcome::BadHeader:
            log_
                << "quillmere-check: a message header without a valid Content-Length was dropped\n";
            return;
        case MessageReader::Outcome::TooLarge:
            log_ << "quillmere-check: a message over " << kMessageBodyLimit
                 << " bytes was skipped\n";
            SendError(QJsonValue::Null, kInvalidRequest, "the message is too large");
            return;
        case MessageReader::Outcome::Message:
            break;
    }
    QJsonParseError error{};
    // fromRawData borrows the body's bytes without copying them; the body stays alive until
    // parsing ends.
    const QJsonDocument parsed = QJsonDocument::fromJson(
        QByteArray::fromRawData(item.body.data(), static_cast<qsizetype>(item.body.size())),
        &error);
    if (error.error != QJsonParseError::NoError) {
        SendError(QJsonValue::Null, kParseError, "Parse error: " + error.errorString());
        return;
    }
    if (!parsed.isObject()) {
        SendError(QJsonValue::Null, kInvalidRequest, "a message is a JSON object");
        return;
    }
    Handle(parsed.object());
}

void LanguageServer::Handle(const QJsonObject& message) {
    const QJsonValue method = message["method"];
    const QJsonValue id = message["id"];
    if (!method.isString()) {
        // A message without a method but with a result or an error is a response to a request this
        // server sent, such as registerCapability, and it is ignored. Anything else is refused,
        // echoing its id only when that id is usable.
        if (!message.contains("result") && !message.contains("error")) {
            SendError(id.isString() || id.isDouble() ? id : QJsonValue::Null, kInvalidRequest,
                      "a request needs a method");
        }
        return;  // a response to one of our requests
    }
    const QJsonObject params = message["params"].toObject();
    // Only a missing "id" key makes a notification. An id of null counts as a request and is
    // refused just below.
    if (!message.contains("id")) {
        HandleNotification(method.toString(), params);
        return;
    }
    if (!id.isString() && !id.isDouble()) {
        SendError(QJsonValue::Null, kInvalidRequest, "a request id is a number or a string");
        return;
    }
    HandleRequest(id, method.toString(), params);
}

void LanguageServer::HandleRequest(const QJsonValue& id, const QString& method,
                                   const QJsonObject& params) {
    // Each handler takes the params and returns the result, or throws.
    static const std::map<QString, Handler> kHandlers = {
        {"initialize", &LanguageServer::Initialize},
        {"shutdown", &LanguageServer::Shutdown},
        {"textDocument/definition", &LanguageServer::DefinitionOf},
        {"textDocument/hover", &LanguageServer::HoverOf},
        {"textDocument/references", &LanguageServer::ReferencesOf},
        {"textDocument/documentSymbol", &LanguageServer::SymbolsOf},
        {"textDocument/foldingRange", &LanguageServer::FoldingOf},
        {"textDocument/completion", &LanguageServer::CompletionOf},
        {"textDocument/prepareRename", &LanguageServer::PrepareRenameOf},
        {"textDocument/rename", &LanguageServer::RenameOf},
        {"textDocument/codeAction", &LanguageServer::CodeActionsOf},
        {"textDocument/codeLens", &LanguageServer::CodeLensesOf},
        {"workspace/executeCommand", &LanguageServer::ExecuteCommand},
    };
    // initialize itself passes this check; a second initialize is refused inside Initialize.
    if (!initialized_ && method != "initialize") {
        SendError(id, kServerNotInitialized, "the server is not initialized yet");
        return;
    }
    if (shutDown_) {
        SendError(id, kInvalidRequest, "the server is shut down");
        return;
    }
    const auto handler = kHandlers.find(method);
    if (handler == kHandlers.end()) {
        SendError(id, kMethodNotFound, "unknown method " + method);
        return;
    }
    try {
        // A MessageFault answers with its own code and message. Any other exception is logged and
        // answered as InternalError.
        SendResult(id, (this->*(handler->second))(params));
    } catch (const MessageFault& fault) {
        SendError(id, fault.code, QString::fromStdString(fault.what()));
    } catch (const std::exception& error) {
        log_ << "quillmere-check: " << method.toStdString() << ": " << error.what() << '\n';
        SendError(id, kInternalError, QString::fromStdString(error.what()));
    }
}

void LanguageServer::HandleNotification(const QString& method, const QJsonObject& params) {
    // exit is handled before the state checks, so it works before initialize and after shutdown.
    if (method == "exit") {
        ended_ = true;
        return;
    }
    // Other notifications that arrive before initialize or after shutdown are dropped without a
    // reply.
    if (!initialized_ || shutDown_) {
        return;
    }
    try {
        if (method == "initialized") {
            Initialized();
        } else if (method == "textDocument/didOpen") {
            DidOpen(params);
        } else if (method == "textDocument/didChange") {
            DidChange(params);
        } else if (method == "textDocument/didClose") {
            DidClose(params);
        } else if (method == "textDocument/didSave" ||
                   method == "workspace/didChangeWatchedFiles") {
            // Both a save and a watched file change drop every open story's analysis and make its
            // diagnostics due.
            MediaChanged();
        }
    } catch (const std::exception& error) {
        log_ << "quillmere-check: " << method.toStdString() << ": " << error.what() << '\n';
    }
}

void LanguageServer::SendError(const QJsonValue& id, int code, const QString& message) {
    send_(QJsonObject{{"jsonrpc", "2.0"},
                      {"id", id},
                      {"error", QJsonObject{{"code", code}, {"message", message}}}});
}

void LanguageServer::SendResult(const QJsonValue& id, const QJsonValue& result) {
    send_(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

QJsonValue LanguageServer::Initialize(const QJsonObject& params) {
    if (initialized_) {
        // Throwing here leaves the encoding and other state from the first initialize unchanged.
        throw MessageFault(kInvalidRequest, "initialize was sent twice");
    }
    const QJsonObject capabilities = params["capabilities"].toObject();
    // UTF-8 positions are used only when the client offers them. The choice is reported back in
    // positionEncoding and governs every offset computed after this.
    encoding_ = OffersUtf8(capabilities) ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
    // This records whether Initialized may ask the client to watch the media folders.
    watchesFiles_ = capabilities["workspace"]
                        .toObject()["didChangeWatchedFiles"]
                        .toObject()["dynamicRegistration"]
                        .toBool();
    initialized_ = true;
    const QJsonObject sync{{"openClose", true}, {"change", kSyncIncremental}, {"save", true}};
    const QJsonObject provided{
        {"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", sync},
        {"definitionProvider", true},
        {"hoverProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true},
        {"foldingRangeProvider", true},
        {"completionProvider", QJsonObject{{"triggerCharacters", QJsonArray{"="}}}},
        {"renameProvider", QJsonObject{{"prepareProvider", true}}},
        {"codeActionProvider", QJsonObject{{"codeActionKinds", QJsonArray{"quickfix"}}}},
        {"codeLensProvider", QJsonObject{{"resolveProvider", false}}},
        {"executeCommandProvider", QJsonObject{{"commands", QJsonArray{kPlayFromHere}}}},
    };
    return QJsonObject{{"capabilities", provided},
                       {"serverInfo", QJsonObject{{"name", "quillmere-check"}}}};
}

void LanguageServer::Initialized() {
    // Nothing is registered when the client cannot register file watching dynamically.
    if (!watchesFiles_) {
        return;
    }
    QJsonArray watchers;
    for (const char* folder : {"pictures", "music", "video"}) {
        // One pattern per folder matches pictures, music and video files at any depth.
        watchers.append(QJsonObject{{"globPattern", QString("**/") + folder + "/**"}});
    }
    const QJsonObject registration{{"id", "quillmere-media"},
                                   {"method", "workspace/didChangeWatchedFiles"},
                                   {"registerOptions", QJsonObject{{"watchers", watchers}}}};
    // This is a request with a fixed id. The client's response comes back without a method, and
    // Handle drops it.
    send_(QJsonObject{{"jsonrpc", "2.0"},
                      {"id", "quillmere-watch-media"},
                      {"method", "client/registerCapability"},
                      {"params", QJsonObject{{"registrations", QJsonArray{registration}}}}});
}

QJsonValue LanguageServer::Shutdown(const QJsonObject&) {
    // The open documents are dropped, and HandleRequest refuses every later request.
    shutDown_ = true;
    documents_.clear();
    return QJsonValue::Null;
}

void LanguageServer::DidOpen(const QJsonObject& params) {
    const QJsonObject item = params["textDocument"].toObject();
    const std::string uri = UriOf(params);
    if (!item["text"].isString()) {
        throw MessageFault(kInvalidParams, "textDocument.text is missing");
    }
    auto document = std::make_unique<Document>();
    document->uri = uri;
    document->folder = StoryFolderOfUri(uri);
    // The version arrives as a JSON number and is truncated to an integer.
    document->version = static_cast<qint64>(item["version"].toDouble());
    document->text.SetText(item["text"].toString().toStdString());
    document->diagnosticsDue = document->folder.has_value();
    // Reopening a uri replaces its Document, which starts with a fresh writer and no analysis.
    documents_[uri] = std::move(document);
}

void LanguageServer::DidChange(const QJsonObject& params) {
    Document* document = DocumentOf(params);
    if (document == nullptr) {
        return;
    }
    // Changes are applied in order, each against the text that the earlier ones left.
    for (const QJsonValue& value : params["contentChanges"].toArray()) {
        const QJsonObject change = value.toObject();
        const std::string text = change["text"].toString().toStdString();
        // A change without a range replaces the whole text, and the analysis is dropped.
        if (!change["range"].isObject()) {
            document->text.SetText(text);
            document->analysis.reset();
            continue;
        }
        const QJsonObject range = change["range"].toObject();
        std::size_t begin =
            document->text.OffsetOf(PositionOf(range["start"].toObject()), encoding_);
        std::size_t end = document->text.OffsetOf(PositionOf(range["end"].toObject()), encoding_);
        // Positions become byte offsets in the chosen encoding, and a reversed range is swapped.
        if (end < begin) {
            std::swap(begin, end);
        }
        const std::optional<EditedPart> inside =
            document->analysis ? EditedPartOf(*document->analysis, document->text, begin, end)
                               : std::nullopt;
        // The analysis survives only when the edit lies inside one part, and that part is the same
        // as any part earlier edits touched since the analysis.
        if (!inside || (document->editedPart && document->editedPart != inside)) {
            document->analysis.reset();
        }
        // Comparing line counts before and after gives the lines the edit added; removed lines
        // make the count negative.
        const std::size_t linesBefore = document->text.LineCount();
        document->text.Replace(begin, end, text);
        // When the line count did not change, the recorded part waits and is reanalysed in
        // AnalysisOf.
        if (document->analysis) {
            document->editedPart = inside;
            const auto linesAdded = static_cast<std::ptrdiff_t>(document->text.LineCount()) -
                                    static_cast<std::ptrdiff_t>(linesBefore);
            // The analysis's lines are those before the edit: move them now.
            if (linesAdded != 0) {
                ReanalyseEditedPart(*document, linesAdded);
            }
        }
    }
    document->version =
        static_cast<qint64>(params["textDocument"].toObject()["version"].toDouble());
    document->diagnosticsDue = document->folder.has_value();
}

void LanguageServer::DidClose(const QJsonObject& params) {
    const auto found = documents_.find(UriOf(params));
    if (found == documents_.end()) {
        return;
    }
    const bool story = found->second->folder.has_value();
    // A closed story is sent an empty diagnostics list, so the client clears what it showed for
    // that document.
    documents_.erase(found);
    if (story) {
        send_(QJsonObject{{"jsonrpc", "2.0"},
                          {"method", "textDocument/publishDiagnostics"},
                          {"params", QJsonObject{{"uri", QString::fromStdString(UriOf(params))},
                                                 {"diagnostics", QJsonArray{}}}}});
    }
}

void LanguageServer::MediaChanged() {
    for (auto& [uri, document] : documents_) {
        if (document->folder) {
            document->analysis.reset();
            document->diagnosticsDue = true;
        }
    }
}

LanguageServer::Document* LanguageServer::DocumentOf(const QJsonObject& params) {
    const auto found = documents_.find(UriOf(params));
    return found == documents_.end() ? nullptr : found->second.get();
}

void LanguageServer::ReanalyseEditedPart(Document& document, std::ptrdiff_t linesAdded) {
    // editedPart is cleared first, so a failed reanalysis leaves no part pending.
    const EditedPart part = *document.editedPart;
    document.editedPart.reset();
    bool reanalysed = false;
    // A text at or above storyLimit_ is not reanalysed in part. Its analysis is dropped, and
    // AnalysisOf then runs AnalyseStoryText with the limit.
    if (document.text.Text().size() < storyLimit_) {
        try {
            reanalysed = ReanalysePart(*document.analysis, *document.folder, document.text, part,
                                       linesAdded);
        } catch (const std::exception& error) {
            // An exception is logged and counts as a failure, which drops the analysis.
            log_ << "quillmere-check: reading one part again: " << error.what() << '\n';
        }
    }
    if (!reanalysed) {
        document.analysis.reset();
    }
}

const StoryAnalysis& LanguageServer::AnalysisOf(Document& document) {
    // A pending part is reanalysed here with no lines added. Failing that, or with no analysis at
    // all, the whole text is analysed. document.folder must be set, because it is dereferenced.
    if (document.analysis && document.editedPart) {
        ReanalyseEditedPart(document, 0);
    }
    if (!document.analysis) {
        document.editedPart.reset();
        document.analysis = AnalyseStoryText(*document.folder, document.text.Text(), storyLimit_);
    }
    return *document.analysis;
}

std::optional<StoryView> LanguageServer::StoryOf(const QJsonObject& params) {
    Document* document = DocumentOf(params);
    if (document == nullptr || !document->folder) {
        // Unknown or non-story documents give nullopt, and the feature handlers then answer null.
        return std::nullopt;
    }
    return StoryView(document->uri, *document->folder, document->text, AnalysisOf(*document),
                     encoding_);
}

bool LanguageServer::DiagnosticsDue() const {
    for (const auto& [uri, document] : documents_) {
        // This lets the caller ask whether PublishDueDiagnostics has any work.
        if (document->diagnosticsDue) {
            return true;
        }
    }
    return false;
}

void LanguageServer::PublishDueDiagnostics() {
    for (auto& [uri, document] : documents_) {
        if (document->diagnosticsDue) {
            // Each document is published on its own. A failure is logged and the flag is still
            // cleared, so one failing document neither repeats nor blocks the others.
            try {
                Publish(*document);
            } catch (const std::exception& error) {
                log_ << "quillmere-check: diagnostics of " << uri << ": " << error.what() << '\n';
            }
            document->diagnosticsDue = false;
        }
    }
}

void LanguageServer::Publish(Document& document) {
    const StoryView story(document.uri, *document.folder, document.text, AnalysisOf(document),
                          encoding_);
    // The writer returns finished compact text, which goes to send_ through
    // OutgoingMessage::Written rather than as a JSON object.
    send_(OutgoingMessage::Written(document.diagnostics.Notification(story, document.version)));
}

QJsonValue LanguageServer::DefinitionOf(const QJsonObject& params) {
    // The position is checked before the lookup, so a missing position is InvalidParams even for a
    // document that is not open.
    const QJsonObject position = PositionParam(params);
    const std::optional<StoryView> story = StoryOf(params);
    return story ? Definition(*story, position) : QJsonValue::Null;
}

QJsonValue LanguageServer::HoverOf(const QJsonObject& params) {
    const QJsonObject position = PositionParam(params);
    const std::optional<StoryView> story = StoryOf(params);
    return story ? Hover(*story, position) : QJsonValue::Null;
}

QJsonValue LanguageServer::ReferencesOf(const QJsonObject& params) {
    const QJsonObject position = PositionParam(params);
    const std::optional<StoryView> story = StoryOf(params);
    // A missing context or flag counts as false.
    const bool declaration = params["context"].toObject()["includeDeclaration"].toBool();
    return story ? References(*story, position, declaration) : QJsonValue::Null;
}

QJsonValue LanguageServer::SymbolsOf(const QJsonObject& params) {
    const std::optional<StoryView> story = StoryOf(params);
    return story ? QJsonValue(DocumentSymbols(*story)) : QJsonValue::Null;
}

QJsonValue LanguageServer::FoldingOf(const QJsonObject& params) {
    const std::optional<StoryView> story = StoryOf(params);
    return story ? QJsonValue(FoldingRanges(*story)) : QJsonValue::Null;
}

QJsonValue LanguageServer::CompletionOf(const QJsonObject& params) {
    const QJsonObject position = PositionParam(params);
    const std::optional<StoryView> story = StoryOf(params);
    return story ? QJsonValue(Completions(*story, position)) : QJsonValue::Null;
}

QJsonValue LanguageServer::CodeActionsOf(const QJsonObject& params) {
    // The range is checked before the document lookup, so a missing range is refused even for
    // documents that are not open.
    if (!params["range"].isObject()) {
        throw MessageFault(kInvalidParams, "range is missing");
    }
    const std::optional<StoryView> story = StoryOf(params);
    return story ? QJsonValue(CodeActions(*story, params["range"].toObject())) : QJsonValue::Null;
}

QJsonValue LanguageServer::CodeLensesOf(const QJsonObject& params) {
    const std::optional<StoryView> story = StoryOf(params);
    return story ? QJsonValue(PlayLenses(*story)) : QJsonValue::Null;
}

QJsonValue LanguageServer::ExecuteCommand(const QJsonObject& params) {
    if (params["command"].toString() != kPlayFromHere) {
        throw MessageFault(kInvalidParams,
                           "unknown command " + params["command"].toString().toStdString());
    }
    const QJsonArray arguments = params["arguments"].toArray();
    // The uri argument is wrapped in the params shape that DocumentOf reads.
    const QJsonObject named{{"textDocument", QJsonObject{{"uri", arguments[0]}}}};
    Document* document = arguments[0].isString() ? DocumentOf(named) : nullptr;
    if (document == nullptr || !document->folder) {
        throw MessageFault(kInvalidParams, "Play from here names an open game.ini");
    }
    // A missing or non-numeric second argument gives -1, which is refused next. The negated
    // comparison also refuses NaN. A fraction passes and is truncated, so 3.7 plays dialog 3.
    const double dialog = arguments[1].toDouble(-1);
    if (!(dialog >= 0 &&
          dialog < static_cast<double>(AnalysisOf(*document).check.dialogs.size()))) {
        throw MessageFault(kRequestFailed, "that dialog is not in the story");
    }
    // start_ reports whether the player process could be started.
    if (!start_(PlayerCommandLine(*document->folder, static_cast<std::int32_t>(dialog)))) {
        throw MessageFault(kRequestFailed, "the player could not be started");
    }
    return QJsonValue::Null;
}

QJsonValue LanguageServer::PrepareRenameOf(const QJsonObject& params) {
    const QJsonObject position = PositionParam(params);
    const std::optional<StoryView> story = StoryOf(params);
    return story ? PrepareRename(*story, position) : QJsonValue::Null;
}

QJsonValue LanguageServer::RenameOf(const QJsonObject& params) {
    const QJsonObject position = PositionParam(params);
    if (!params["newName"].isString()) {
        throw MessageFault(kInvalidParams, "newName is missing");
    }
    const std::optional<StoryView> story = StoryOf(params);
    if (!story) {
        throw MessageFault(kRequestFailed, "only an open game.ini can be renamed in");
    }
    try {
        // A refused rename is answered as RequestFailed with the refusal's message.
        return Rename(*story, position, params["newName"].toString());
    } catch (const RenameRefused& refused) {
        throw MessageFault(kRequestFailed, refused.what());
    }
}
