#include "check/lsp/stdio_server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "check/lsp/language_server.h"
#include "check/lsp/message_framing.h"
#include "story/file_io.h"

namespace {

// A changed story waits at most this long for quiet input.
constexpr std::chrono::milliseconds kLongestDelay{200};

}  // namespace

int RunLanguageServer(int input, int output, std::ostream& log) {
    // A client that goes away must not end the server with SIGPIPE before it
    // sees the failed write.
    signal(SIGPIPE, SIG_IGN);
    bool outputLost = false;
    LanguageServer server(
        [&](const OutgoingMessage& message) {
            if (!outputLost) {
                // A large body goes out as it is, after its header.
                const std::string& body = message.Body();
                outputLost = !WriteAll(output, FrameHeader(body.size())) || !WriteAll(output, body);
            }
        },
        log);
    MessageReader reader;
    using Clock = std::chrono::steady_clock;
    Clock::time_point dueSince{};
    Clock::time_point published{};
    bool wasDue = false;
    char chunk[1 << 16];
    while (!server.Ended() && !outputLost) {
        const bool due = server.DiagnosticsDue();
        const Clock::time_point now = Clock::now();
        if (due && !wasDue) {
            dueSince = now;
        }
        wasDue = due;
        // Changes already waiting in the input are read before the
        // diagnostics go out; after that they go out at once, but not sooner
        // than kDiagnosticsDelay after the last ones, nor later than
        // kLongestDelay after the first change while input keeps coming.
        int timeout = -1;
        const bool overdue = due && now - dueSince >= kLongestDelay;
        if (due && !overdue) {
            const auto rest = kDiagnosticsDelay - (now - published);
            timeout =
                rest.count() <= 0
                    ? 0
                    : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(rest).count());
        } else if (overdue) {
            timeout = 0;
        }
        pollfd watched{input, POLLIN, 0};
        const int ready = overdue ? 0 : poll(&watched, 1, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            log << "quillmere-check: cannot wait for input: " << std::strerror(errno) << '\n';
            break;
        }
        if (ready == 0) {
            if (due) {
                server.PublishDueDiagnostics();
                published = Clock::now();
                wasDue = false;
            }
            continue;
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
