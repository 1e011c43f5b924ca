/*
 * Turns the bytes fed into a MessageReader into message bodies and framing faults, and frames
 * outgoing bodies the same way. Feed only appends to a buffer, first dropping any bytes still owed
 * to a skipped body. Next parses a header through ReadHeader, keeps the body length and hands the
 * body out once enough bytes are in. The buffer, the read offset at_, the pending length and the
 * skip count are shared by these steps, and Compact reclaims the consumed front after each one.
 */
#include "check/lsp/message_framing.h"

#include <algorithm>
#include <cctype>

#include "story/ini_document.h"

namespace {

// A header block longer than this many bytes is dropped as a fault rather than waited on.
constexpr std::size_t kHeaderLimit = 8192;
constexpr std::string_view kLengthField = "content-length";

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // Trailing carriage returns are stripped because BodyLength splits fields at LF alone, leaving
    // the CR of a CR LF on each field.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The body length a header block names; nothing when it names none, names it
// twice or writes anything but digits.
std::optional<std::size_t> BodyLength(std::string_view header) {
    std::optional<std::size_t> length;
    while (!header.empty()) {
        const std::size_t end = std::min(header.find('\n'), header.size());
        const std::string_view field = header.substr(0, end);
        // The last field may lack a newline; the min keeps the removal inside the view.
        header.remove_prefix(std::min(end + 1, header.size()));
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos ||
            !IniNamesMatch(Trimmed(field.substr(0, colon)), kLengthField)) {
            continue;
        }
        const std::string_view digits = Trimmed(field.substr(colon + 1));
        // At most 15 digits keeps stoull well inside 64 bits, and a length already found makes a
        // second length field a fault rather than an override.
        if (length || digits.empty() || digits.size() > 15 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            return std::nullopt;
        }
        length = std::stoull(std::string(digits));
    }
    return length;
}

// Where the next "Content-Length" starts at or after from, in any letter case.
std::size_t NextLengthField(std::string_view text, std::size_t from) {
    // Only positions holding c or C are compared against the field name.
    for (std::size_t at = text.find_first_of("cC", from); at != std::string_view::npos;
         at = text.find_first_of("cC", at + 1)) {
        if (IniNamesMatch(text.substr(at, kLengthField.size()), kLengthField)) {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace

MessageReader::MessageReader(std::size_t bodyLimit) : bodyLimit_(bodyLimit) {}

void MessageReader::Feed(std::string_view bytes) {
    // Bytes still owed to a skipped body are dropped before buffering, so the next header starts
    // right after them.
    if (skipping_ > 0) {
        const std::size_t skipped = std::min(skipping_, bytes.size());
        skipping_ -= skipped;
        bytes.remove_prefix(skipped);
    }
    buffer_.append(bytes);
}

std::optional<MessageReader::Item> MessageReader::Next() {
    if (skipping_ > 0) {
        return std::nullopt;
    }
    if (!bodyLength_) {
        if (std::optional<Item> fault = ReadHeader()) {
            return fault;
        }
        if (!bodyLength_) {
            return std::nullopt;
        }
    }
    // A partial body stays buffered with its length kept, and the next call waits for the rest.
    if (buffer_.size() - at_ < *bodyLength_) {
        return std::nullopt;
    }
    Item item{Outcome::Message, buffer_.substr(at_, *bodyLength_)};
    at_ += *bodyLength_;
    bodyLength_.reset();
    Compact();
    return item;
}

std::optional<MessageReader::Item> MessageReader::ReadHeader() {
    const std::string_view pending = std::string_view(buffer_).substr(at_);
    // Clients end the header with CR LF CR LF; a bare LF LF is taken too.
    std::size_t end = pending.find("\r\n\r\n");
    std::size_t separator = 4;
    // Whichever terminator comes first wins; with no CR LF CR LF, end is npos and any bare LF LF
    // is taken.
    if (const std::size_t bare = pending.find("\n\n"); bare < end) {
        end = bare;
        separator = 2;
    }
    if (end == std::string_view::npos) {
        // With no terminator yet, this waits while the header could still fit the limit; past it,
        // the whole pending text is taken as the header and fails below.
        if (pending.size() <= kHeaderLimit) {
            return std::nullopt;
        }
        end = pending.size();
        separator = 0;
    }
    const std::optional<std::size_t> length = BodyLength(pending.substr(0, end));
    if (!length || end > kHeaderLimit) {
        // The search starts at offset 1 so a Content-Length at the very start of the bad block is
        // not found again; with none found, everything buffered is dropped.
        const std::size_t next = NextLengthField(pending, 1);
        at_ = next == std::string_view::npos ? buffer_.size() : at_ + next;
        Compact();
        return Item{Outcome::BadHeader, {}};
    }
    at_ += end + separator;
    // A body over the limit is never held: the bytes already buffered are consumed now and the
    // rest is counted in skipping_ for Feed to discard. A length of 1000 with 300 bytes buffered
    // leaves 700 to skip.
    if (*length > bodyLimit_) {
        const std::size_t held = std::min(*length, buffer_.size() - at_);
        at_ += held;
        skipping_ = *length - held;
        Compact();
        return Item{Outcome::TooLarge, {}};
    }
    bodyLength_ = *length;
    return std::nullopt;
}

void MessageReader::Compact() {
    // Erasing only once more than half is consumed keeps the bytes shifted in proportion to those
    // read: at_ 60 of 100 erases, at_ 40 waits.
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    } else if (at_ > buffer_.size() / 2) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
}

std::string FrameHeader(std::size_t bodyLength) {
    return "Content-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
}

std::string FramedMessage(std::string_view body) {
    std::string framed = FrameHeader(body.size());
    framed.append(body);
    return framed;
}
