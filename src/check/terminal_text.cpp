#include "check/terminal_text.h"

#include <bit>
#include <cstdint>
#include <cstdio>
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

// How many bytes text begins with that are printable ASCII, which most of
// what the tools print is: sixteen at a time where the processor compares
// them together, else eight, each test free of carries between bytes except
// after a byte it finds.
std::size_t PrintableAsciiPrefix(std::string_view text) {
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + sizeof(__m128i) <= text.size(); at += sizeof(__m128i)) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        // As signed bytes the printable ones are 0x20 to 0x7E; the bytes
        // above 0x7F are negative.
        const auto printable = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)))));
        if (printable != 0xFFFFU) {
            return at + static_cast<std::size_t>(std::countr_one(printable));
        }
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
    }
#endif
    while (at < text.size() && IsPrintableAscii(text[at])) {
        ++at;
    }
    return at;
}

void AppendCodePoint(std::string& out, char32_t c) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(c));
    out += shown;
}

}  // namespace

std::string TerminalText(std::string_view text, LineFeeds lineFeeds) {
    std::string shown;
    AppendTerminalText(shown, text, lineFeeds);
    return shown;
}

void AppendTerminalText(std::string& shown, std::string_view text, LineFeeds lineFeeds) {
    // Printable ASCII stays as it is.
    const std::size_t plain = PrintableAsciiPrefix(text);
    shown += text.substr(0, plain);
    if (plain == text.size()) {
        return;
    }
    shown.reserve(shown.size() + text.size() - plain);
    for (std::size_t at = plain; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte >= 0x20 && byte < 0x7F) || (byte == '\n' && lineFeeds == LineFeeds::Kept)) {
            shown += static_cast<char>(byte);
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            shown += '?';
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        if (const char32_t c = CodePoint(sequence); IsShownAsCodePoint(c)) {
            AppendCodePoint(shown, c);
        } else {
            shown += sequence;
        }
        at += length;
    }
}
