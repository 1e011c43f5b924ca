// The language server as an editor meets it, through its pipes, against the
// checker run as a program on the same text, alternating in one run:
//   edit   a one-character edit to its diagnostics published (the whole
//          notification delivered, before the client reads its JSON): in a
//          message of a 10,000-dialog story, in the comment above its first
//          dialog, in an author's section between two of its dialogs, and in
//          a message of the demo (goals: at most 100 ms and at most 1.5 times
//          one quillmere-check run; on the demo at most 5 ms);
//   ask    definition, hover and references on the 10,000-dialog story
//          (goal: at most 10 ms each);
//   rename a dialog of the 10,000-dialog story (goal: at most 300 ms).
// Prints figures; never fails on a timing.
//   lsp_bench DEMO_FOLDER

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/lsp/message_framing.h"
#include "check/lsp/story_view.h"
#include "median.h"
#include "story_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 9;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// quillmere-check --lsp in a child process, spoken to through its pipes.
class ServerProcess {
  public:
    ServerProcess() {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            throw std::runtime_error("no pipes");
        }
        child_ = fork();
        if (child_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            execl(CHECK_PROGRAM, CHECK_PROGRAM, "--lsp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        Request("initialize", {{"capabilities", QJsonObject{}}});
        Notify("initialized", {});
    }
    ~ServerProcess() {
        Request("shutdown", {});
        Notify("exit", {});
        close(to_);
        close(from_);
        waitpid(child_, nullptr, 0);
    }

    void Notify(const QString& method, const QJsonObject& params) {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    QJsonObject Request(const QString& method, const QJsonObject& params) {
        const int id = nextId_++;
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return WaitFor([id](const QJsonObject& m) { return m["id"] == id; });
    }
    // When the last message read had come whole, before the client read its
    // JSON: the time of publication as the server can make it.
    Clock::time_point Delivered() const { return delivered_; }
    // The next diagnostics of the document's version.
    QJsonObject DiagnosticsOf(int version) {
        return WaitFor([version](const QJsonObject& m) {
            return m["method"] == "textDocument/publishDiagnostics" &&
                   m["params"].toObject()["version"].toInt() == version;
        });
    }

  private:
    void Send(const QJsonObject& message) {
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        const std::string framed = FramedMessage(std::string_view(body.data(), body.size()));
        for (std::size_t at = 0; at < framed.size();) {
            const ssize_t wrote = write(to_, framed.data() + at, framed.size() - at);
            if (wrote <= 0) {
                throw std::runtime_error("the server went away");
            }
            at += static_cast<std::size_t>(wrote);
        }
    }
    template <typename Wanted>
    QJsonObject WaitFor(Wanted wanted) {
        char chunk[1 << 16];
        for (;;) {
            while (const std::optional<MessageReader::Item> item = reader_.Next()) {
                delivered_ = Clock::now();
                const QJsonObject message =
                    QJsonDocument::fromJson(QByteArray::fromStdString(item->body)).object();
                if (wanted(message)) {
                    return message;
                }
            }
            const ssize_t got = read(from_, chunk, sizeof chunk);
            if (got <= 0) {
                throw std::runtime_error("the server went away");
            }
            reader_.Feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
    }

    pid_t child_ = -1;
    int to_ = -1;
    int from_ = -1;
    int nextId_ = 1;
    MessageReader reader_;
    Clock::time_point delivered_{};
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double CheckerRun(const fs::path& folder) {
    const std::string command =
        std::string(CHECK_PROGRAM) + " --format=json '" + folder.string() + "' >/dev/null 2>&1";
    const Clock::time_point start = Clock::now();
    // Findings make the checker exit with 1: only the time counts.
    [[maybe_unused]] const int status = std::system(command.c_str());
    return SecondsSince(start);
}

QJsonObject At(const std::string& uri, std::size_t line, std::size_t character) {
    return {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)}}},
            {"position", PositionJson(line, character)}};
}

// The line (from 0) and the value's column of the first direction line in
// the middle of the text.
std::pair<std::size_t, std::size_t> MiddleDirection(const std::string& text) {
    std::size_t at = text.find("firstDirection", text.size() / 2);
    const std::size_t line =
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    const std::size_t equals = text.find('=', at);
    return {line, equals - text.rfind('\n', at) + 1};
}

// The line (from 0) of the first message in the middle of the text, where an
// author types most.
std::size_t MiddleMessage(const std::string& text) {
    const std::size_t at = text.find("\nmessage", text.size() / 2);
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

// Writes the text with an author's own section before the dialog in its
// middle; returns the line (from 0) of the section's note.
std::size_t WriteWithAuthorsSection(const std::string& text, const fs::path& path) {
    const std::size_t header = text.find("\n[dialog", text.size() / 2) + 1;
    std::ofstream(path, std::ios::binary)
        << text.substr(0, header) << "[notes]\ntodo = the middle chapter needs a second ending\n"
        << text.substr(header);
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + header, '\n')) + 1;
}

// Types one character at the end of a line (a blank, or a line end when
// lineEnd) and takes it away again, each change timed to its diagnostics.
void EditToDiagnostics(const fs::path& folder, const char* name, std::size_t line, double goalMs,
                       bool againstChecker, bool lineEnd = false) {
    const std::string text = ReadFile(folder / "game.ini");
    const std::string uri = FileUri((folder / "game.ini").string());
    ServerProcess server;
    server.Notify("textDocument/didOpen",
                  {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)},
                                                {"version", 1},
                                                {"text", QString::fromStdString(text)}}}});
    server.DiagnosticsOf(1);
    std::vector<double> edits, checks;
    for (int round = 0; round < kRounds; ++round) {
        const int version = round + 2;
        const QJsonObject place = PositionJson(line, 10000);
        const bool typing = round % 2 == 0;
        const QJsonObject end = typing || !lineEnd ? place : PositionJson(line + 1, 0);
        const char* typed = typing ? (lineEnd ? "\n" : " ") : "";
        const Clock::time_point start = Clock::now();
        server.Notify(
            "textDocument/didChange",
            {{"textDocument",
              QJsonObject{{"uri", QString::fromStdString(uri)}, {"version", version}}},
             {"contentChanges",
              QJsonArray{QJsonObject{{"range", QJsonObject{{"start", place}, {"end", end}}},
                                     {"text", typed}}}}});
        server.DiagnosticsOf(version);
        edits.push_back(std::chrono::duration<double>(server.Delivered() - start).count());
        if (againstChecker) {
            checks.push_back(CheckerRun(folder));
        }
    }
    std::printf("%s: a one-character edit to its diagnostics (medians of %d)\n", name, kRounds);
    std::printf("  server           %7.1f ms   (goal: at most %.0f ms)\n", Median(edits) * 1000,
                goalMs);
    if (againstChecker) {
        std::printf(
            "  quillmere-check  %7.1f ms   server %.2f x one check run (goal: at most 1.5 x)\n",
            Median(checks) * 1000, Median(edits) / Median(checks));
    }
}

void Requests(const fs::path& folder) {
    const std::string text = ReadFile(folder / "game.ini");
    const std::string uri = FileUri((folder / "game.ini").string());
    ServerProcess server;
    server.Notify("textDocument/didOpen",
                  {{"textDocument", QJsonObject{{"uri", QString::fromStdString(uri)},
                                                {"version", 1},
                                                {"text", QString::fromStdString(text)}}}});
    server.DiagnosticsOf(1);
    const auto [line, column] = MiddleDirection(text);
    for (const char* method :
         {"textDocument/definition", "textDocument/hover", "textDocument/references"}) {
        std::vector<double> times;
        bool answered = true;
        for (int round = 0; round < kRounds; ++round) {
            QJsonObject params = At(uri, line, column);
            params["context"] = QJsonObject{{"includeDeclaration", true}};
            const Clock::time_point start = Clock::now();
            const QJsonObject answer = server.Request(method, params);
            times.push_back(SecondsSince(start));
            answered = answered && !answer["result"].isNull();
        }
        std::printf("  %-24s %6.2f ms%s   (goal: at most 10 ms)\n", method, Median(times) * 1000,
                    answered ? "" : " (no result!)");
    }
    std::vector<double> times;
    bool renamed = true;
    for (int round = 0; round < 3; ++round) {
        QJsonObject params = At(uri, line, column);
        params["newName"] = "5000";
        const Clock::time_point start = Clock::now();
        const QJsonObject answer = server.Request("textDocument/rename", params);
        times.push_back(SecondsSince(start));
        renamed = renamed && answer.contains("result");
    }
    std::printf("  %-24s %6.1f ms%s   (goal: at most 300 ms)\n", "textDocument/rename",
                Median(times) * 1000, renamed ? "" : " (refused!)");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    signal(SIGPIPE, SIG_IGN);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lsp_bench DEMO_FOLDER\n");
        return 2;
    }
    const fs::path root =
        fs::temp_directory_path() / ("quillmere-lsp-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "big");
    int status = 0;
    try {
        GenerateStory(10000, (root / "big" / "game.ini").string());
        const std::string big = ReadFile(root / "big" / "game.ini");
        EditToDiagnostics(root / "big", "10,000 dialogs, in a message", MiddleMessage(big), 100,
                          true);
        EditToDiagnostics(root / "big", "10,000 dialogs, a line end in a message",
                          MiddleMessage(big), 100, true, true);
        EditToDiagnostics(root / "big", "10,000 dialogs, in the comment above the first dialog", 0,
                          100, true);
        fs::create_directories(root / "notes");
        const std::size_t notes = WriteWithAuthorsSection(big, root / "notes" / "game.ini");
        EditToDiagnostics(root / "notes", "10,000 dialogs, in an author's section between two",
                          notes, 100, true);
        const fs::path demo = fs::absolute(argv[1]);
        EditToDiagnostics(demo, "the demo, in a message",
                          MiddleMessage(ReadFile(demo / "game.ini")), 5, true);
        std::printf("10,000 dialogs: requests (medians)\n");
        Requests(root / "big");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lsp_bench: %s\n", error.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
