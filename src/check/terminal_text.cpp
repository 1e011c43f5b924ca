#include "check/terminal_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "story/text_encoding.h"

namespace {

char32_t CodePoint(std::string_view sequence) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(sequence[k]) & 0xFF; };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        default:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                   (byte(3) & 0x3F);
    }
}

// The characters a terminal acts on, or that make it show text other than
// in the order it stands.
bool IsShownAsCodePoint(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsPrintableAscii(char c) {
    return c >= 0x20 && c < 0x7F;
}

#if defined(__SSE2__)
// One bit a byte, set where the byte is printable ASCII. Shifted by 0x60, the
// printable bytes 0x20 to 0x7E become the signed bytes -128 to -34 and
// every other byte lies above them.
unsigned PrintableMask(__m128i bytes) {
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(0x60));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-33))));
}
#endif

// How many bytes text begins with that are printable ASCII, which most of
// what the tools print is: sixteen at a time where the processor compares
// them together, else eight, each test free of carries between bytes except
// after a byte it finds. With a place to copy to (room for text.size()
// bytes), the bytes are copied there as they are looked at, and some after
// the printable ones may be too.
template <bool kCopies>
std::size_t PrintableAsciiRun(std::string_view text, [[maybe_unused]] char* copy) {
    std::size_t at = 0;
#if defined(__SSE2__)
    const auto take = [&](std::size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        if constexpr (kCopies) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + from), bytes);
        }
        return PrintableMask(bytes);
    };
    for (; at + sizeof(__m128i) <= text.size(); at += sizeof(__m128i)) {
        if (const unsigned printable = take(at); printable != 0xFFFFU) {
            return at + static_cast<std::size_t>(std::countr_one(printable));
        }
    }
    // The last sixteen bytes at once: those of them looked at already are
    // printable, so the first that is not lies at or after at.
    if (at < text.size() && text.size() >= sizeof(__m128i)) {
        at = text.size() - sizeof(__m128i);
        return at + static_cast<std::size_t>(std::countr_one(take(at)));
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;
        const std::uint64_t del = word ^ (kOnes * 0x7F);
        const std::uint64_t isDel = (del - kOnes) & ~del & kHigh;
        if (((word & kHigh) | below | isDel) != 0) {
            break;
        }
        if constexpr (kCopies) {
            std::memcpy(copy + at, &word, sizeof word);
        }
    }
#endif
    for (; at < text.size() && IsPrintableAscii(text[at]); ++at) {
        if constexpr (kCopies) {
            copy[at] = text[at];
        }
    }
    return at;
}

std::size_t PrintableAsciiPrefix(std::string_view text) {
    return PrintableAsciiRun<false>(text, nullptr);
}

// The printable ASCII that text begins with, copied to out.
std::size_t CopyPrintableAscii(std::string_view text, char* out) {
    return PrintableAsciiRun<true>(text, out);
}

// "<U+001B>": every character shown so lies below U+10000.
char* WriteCodePoint(char* out, char32_t c) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    *out++ = '<';
    *out++ = 'U';
    *out++ = '+';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = kHexDigits[(c >> shift) & 0xF];
    }
    *out++ = '>';
    return out;
}

}  // namespace

std::string TerminalText(std::string_view text, LineFeeds lineFeeds) {
    std::string shown;
    AppendTerminalText(shown, text, lineFeeds);
    return shown;
}

void AppendTerminalText(std::string& shown, std::string_view text, LineFeeds lineFeeds) {
    // Printable ASCII stays as it is.
    std::size_t at = PrintableAsciiPrefix(text);
    shown.append(text.data(), at);
    while (at < text.size()) {
        // Room for the rest as it stands and a few characters shown longer;
        // a text of many controls takes a few rounds.
        const std::size_t start = shown.size();
        shown.resize(start + (text.size() - at) + 8 * kShownBytesPerByte);
        char* out = shown.data() + start;
        at += WriteTerminalText(text.substr(at), out, shown.data() + shown.size(), lineFeeds);
        shown.resize(static_cast<std::size_t>(out - shown.data()));
    }
}

std::size_t WriteTerminalText(std::string_view text, char*& out, char* end, LineFeeds lineFeeds) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto room = static_cast<std::size_t>(end - out);
        // Printable ASCII stays as it is.
        const std::size_t plain = CopyPrintableAscii(text.substr(at, room), out);
        out += plain;
        at += plain;
        if (at == text.size() || room - plain < kShownBytesPerByte) {
            break;
        }
        if (text[at] == '\n' && lineFeeds == LineFeeds::Kept) {
            *out++ = '\n';
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            *out++ = '?';
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        if (const char32_t c = CodePoint(sequence); IsShownAsCodePoint(c)) {
            out = WriteCodePoint(out, c);
        } else {
            std::memcpy(out, sequence.data(), length);
            out += length;
        }
        at += length;
    }
    return at;
}
