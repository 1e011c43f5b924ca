#include "check/lsp/stdio_server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "check/lsp/language_server.h"
#include "check/lsp/message_framing.h"

namespace {

// A changed story waits at most this long for quiet input.
constexpr std::chrono::milliseconds kLongestDelay{200};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace

int RunLanguageServer(int input, int output, std::ostream& log) {
    // A client that goes away must not end the server with SIGPIPE before it
    // sees the failed write.
    signal(SIGPIPE, SIG_IGN);
    bool outputLost = false;
    LanguageServer server(
        [&](const QJsonObject& message) {
            if (!outputLost) {
                const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
                outputLost =
                    !WriteAll(output, FramedMessage(std::string_view(body.data(), body.size())));
            }
        },
        log);
    MessageReader reader;
    using Clock = std::chrono::steady_clock;
    Clock::time_point dueSince{};
    bool wasDue = false;
    char chunk[1 << 16];
    while (!server.Ended() && !outputLost) {
        const bool due = server.DiagnosticsDue();
        if (due && !wasDue) {
            dueSince = Clock::now();
        }
        wasDue = due;
        int timeout = -1;
        if (due) {
            const auto waited = Clock::now() - dueSince;
            timeout = waited >= kLongestDelay ? 0 : static_cast<int>(kDiagnosticsDelay.count());
        }
        pollfd watched{input, POLLIN, 0};
        const int ready = poll(&watched, 1, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            log << "quillmere-check: cannot wait for input: " << std::strerror(errno) << '\n';
            break;
        }
        if (ready == 0 || (due && Clock::now() - dueSince >= kLongestDelay)) {
            server.PublishDueDiagnostics();
            wasDue = false;
            if (ready == 0) {
                continue;
            }
        }
        const ssize_t got = read(input, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            log << "quillmere-check: the client closed the connection\n";
            break;
        }
        reader.Feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        while (!server.Ended()) {
            const std::optional<MessageReader::Item> item = reader.Next();
            if (!item) {
                break;
            }
            server.Receive(*item);
        }
    }
    return server.ExitStatus();
}
