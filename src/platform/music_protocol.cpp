/*
 * Turns requests into bytes and reads them back. EncodeMusicRequest writes a word from
 * kRequestWords, plus, for open, the path's length and bytes. MusicRequestReader::Next takes one
 * line through Line and matches its first word against the same table. For open, it parses the
 * length and pulls exactly that many path bytes through Fill. buffer_ holds bytes read ahead and
 * start_ marks the first unread one, so bytes left after one request begin the next.
 */
#include "platform/music_protocol.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

namespace {

struct RequestWord {
    MusicRequestKind kind;
    const char* word;
};

constexpr RequestWord kRequestWords[] = {
    {MusicRequestKind::Open, "open"},   {MusicRequestKind::Play, "play"},
    {MusicRequestKind::Pause, "pause"}, {MusicRequestKind::Resume, "resume"},
    {MusicRequestKind::Stop, "stop"},   {MusicRequestKind::Close, "close"},
    {MusicRequestKind::Query, "query"},
};

// A line longer than this is no request: "open 4096" is the longest.
constexpr std::size_t kLineLimit = 16;
constexpr std::size_t kReadSize = 4096;

const char* WordOf(MusicRequestKind kind) {
    for (const RequestWord& entry : kRequestWords) {
        if (entry.kind == kind) {
            return entry.word;
        }
    }
    // Each of the seven kinds has an entry above, so only a value outside the enumeration gets the
    // empty word.
    return "";
}

}  // namespace

std::string EncodeMusicRequest(const MusicRequest& request) {
    std::string bytes = WordOf(request.kind);
    if (request.kind == MusicRequestKind::Open) {
        bytes += ' ' + std::to_string(request.path.size()) + '\n' + request.path;
    } else {
        bytes += '\n';
    }
    return bytes;
}

bool MusicRequestReader::Fill(std::size_t count) {
    while (buffer_.size() - start_ < count) {
        // Bytes already handed out are dropped only when more must be read, so the buffer keeps
        // just the unread part plus new reads.
        if (start_ > 0) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
        char chunk[kReadSize];
        const ssize_t got = ::read(descriptor_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the stream; any other error also ends the conversation.
        if (got <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

std::optional<std::string> MusicRequestReader::Line() {
    for (;;) {
        const std::size_t end = buffer_.find('\n', start_);
        if (end != std::string::npos) {
            std::string line = buffer_.substr(start_, end - start_);
            start_ = end + 1;
            return line;
        }
        const std::size_t unread = buffer_.size() - start_;
        // Up to 15 bytes without a line feed are waited for; at 16 the line is too long.
        // Fill(unread + 1) asks for at least one new byte.
        if (unread >= kLineLimit || !Fill(unread + 1)) {
            return std::nullopt;
        }
    }
}

std::optional<MusicRequest> MusicRequestReader::Next() {
    const std::optional<std::string> line = Line();
    if (!line) {
        return std::nullopt;
    }
    const std::string word = line->substr(0, line->find(' '));
    for (const RequestWord& entry : kRequestWords) {
        if (word != entry.word) {
            continue;
        }
        if (entry.kind != MusicRequestKind::Open) {
            return word == *line ? std::optional<MusicRequest>({entry.kind, {}}) : std::nullopt;
        }
        // Skips the blank after open if there is one. "open" alone leaves no digits, and "open
        // 14" or "open -1" fail in from_chars.
        const std::string digits = line->substr(word.size() + (word.size() < line->size()));
        std::size_t length = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), length);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            length > kMusicPathLimit || !Fill(length)) {
            return std::nullopt;
        }
        MusicRequest request{entry.kind, buffer_.substr(start_, length)};
        start_ += length;
        return request;
    }
    return std::nullopt;
}
