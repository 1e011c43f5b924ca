#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The largest message body the server takes; a larger one is skipped without
// being held.
inline constexpr std::size_t kMessageBodyLimit = std::size_t{256} << 20;

// Splits the byte stream of standard input into the bodies of messages framed
// as "Content-Length: N\r\n\r\n" followed by N bytes. Other header fields are
// ignored. A header block without a valid length is dropped up to the next
// "Content-Length"; a body over the limit is skipped as it arrives.
class MessageReader {
  public:
    enum class Outcome { Message, BadHeader, TooLarge };
    struct Item {
        Outcome outcome = Outcome::Message;
        std::string body;
    };

    explicit MessageReader(std::size_t bodyLimit = kMessageBodyLimit);

    void Feed(std::string_view bytes);
    // The next message or framing fault the bytes fed so far hold.
    std::optional<Item> Next();

  private:
    std::optional<Item> ReadHeader();
    void Compact();

    std::size_t bodyLimit_;
    std::string buffer_;
    std::size_t at_ = 0;
    // The length of the body being read, once its header is in.
    std::optional<std::size_t> bodyLength_;
    std::size_t skipping_ = 0;
};

// A body framed for standard output.
std::string FramedMessage(std::string_view body);
// The header alone, for a body of so many bytes sent after it.
std::string FrameHeader(std::size_t bodyLength);
