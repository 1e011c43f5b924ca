#include "story/text_encoding.h"

#include <cstdint>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Calls take(c) for each code point of UTF-16 bytes, U+FFFD for an unpaired
// surrogate and for an odd last byte.
template <typename Take>
void ForEachUtf16CodePoint(std::string_view bytes, bool bigEndian, Take take) {
    const auto unitAt = [&](std::size_t i) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                take(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        take(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (i < bytes.size()) {
        take(kReplacement);
    }
}

std::size_t Utf16DecodedSize(std::string_view bytes, bool bigEndian) {
    std::size_t size = 0;
    ForEachUtf16CodePoint(bytes, bigEndian, [&](char32_t c) { size += Utf8Length(c); });
    return size;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    ForEachUtf16CodePoint(bytes, bigEndian, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

// Reads one code point at pos; an invalid sequence yields U+FFFD and skips
// one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const std::size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) {
        ++pos;
        return kReplacement;
    }
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(text[pos]) & kLeadMask[length];
    for (std::size_t k = 1; k < length; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
    }
    pos += length;
    return c;
}

void AppendUtf16(std::string& out, char16_t unit, bool bigEndian) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    AppendUtf16(out, 0xFEFF, bigEndian);
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = NextCodePoint(text, pos);
        if (c >= 0x10000) {
            AppendUtf16(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
            AppendUtf16(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
        } else {
            AppendUtf16(out, static_cast<char16_t>(c), bigEndian);
        }
    }
    return out;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

namespace {

// Whether the sequences from pos on are valid up to the first one that ends at
// or past end; where that one ends, or nothing.
std::optional<std::size_t> ValidSequencesUpTo(std::string_view text, std::size_t pos,
                                              std::size_t end) {
    while (pos < end) {
        const std::size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) {
            return std::nullopt;
        }
        pos += length;
    }
    return pos;
}

#if defined(__SSE2__)

// Sixteen bytes of UTF-8 text judged at once where they hold only ASCII and
// sequences of two or three bytes whose second byte may be any continuation
// byte, which is most story text: there the leads are C2 to DF and E1 to EF
// but for ED, and exactly the one or two bytes after each lead are
// continuation bytes, 80 to BF.
class Utf8Sixteen {
  public:
    enum class Verdict { Valid, Invalid, OtherBytes };

    // OtherBytes leaves the bytes to be read one sequence at a time, from
    // LeadBefore() bytes before them.
    Verdict Judge(const char* sixteen) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if ((high | expectedAfter_) == 0) {
            return Verdict::Valid;
        }
        // As signed bytes the continuation bytes are -128 to -65, the
        // two-byte leads -62 to -33 and the three-byte leads -32 to -17.
        const auto continuations =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-64))));
        const auto leads2 = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)))));
        unsigned leads3 = 0;
        if ((high & ~(continuations | leads2)) != 0) {
            // E0 and ED limit the byte after them: they are read one at a time.
            const __m128i limiting = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(-32)),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8(-19)));
            leads3 = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(
                limiting, _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-33)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8(-16))))));
            if ((high & ~(continuations | leads2 | leads3)) != 0) {
                return Verdict::OtherBytes;
            }
        }
        const unsigned expected = (leads2 << 1) | (leads3 << 1) | (leads3 << 2) | expectedAfter_;
        if (continuations != (expected & 0xFFFFU)) {
            return Verdict::Invalid;
        }
        expectedAfter_ = expected >> 16;
        lastLeads3_ = leads3;
        return Verdict::Valid;
    }

    // How many bytes before the next sixteen the sequence that the last ones
    // judged valid left unfinished began: 0 to 2.
    std::size_t LeadBefore() const {
        // Only a lead among the last two bytes leaves its sequence unfinished.
        return expectedAfter_ == 0 ? 0 : (lastLeads3_ >> 14 & 1U) != 0 ? 2 : 1;
    }
    void StartAfterSequence() { expectedAfter_ = 0; }

  private:
    // The continuation bytes the next sixteen must begin with, by their bit.
    unsigned expectedAfter_ = 0;
    unsigned lastLeads3_ = 0;
};

#endif

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
#if defined(__SSE2__)
    constexpr std::size_t kWidth = sizeof(__m128i);
    Utf8Sixteen judge;
    while (pos + kWidth <= text.size()) {
        switch (judge.Judge(text.data() + pos)) {
            case Utf8Sixteen::Verdict::Valid:
                pos += kWidth;
                continue;
            case Utf8Sixteen::Verdict::Invalid:
                return false;
            case Utf8Sixteen::Verdict::OtherBytes:
                break;
        }
        const std::optional<std::size_t> after =
            ValidSequencesUpTo(text, pos - judge.LeadBefore(), pos + kWidth);
        if (!after) {
            return false;
        }
        pos = *after;
        judge.StartAfterSequence();
    }
    // The last bytes are judged padded with NUL bytes, which are ASCII; a
    // lead at the very end finds no continuation after it.
    char last[kWidth] = {};
    text.copy(last, kWidth, pos);
    switch (judge.Judge(last)) {
        case Utf8Sixteen::Verdict::Valid:
            return true;
        case Utf8Sixteen::Verdict::Invalid:
            return false;
        case Utf8Sixteen::Verdict::OtherBytes:
            break;
    }
    pos -= judge.LeadBefore();
#endif
    return ValidSequencesUpTo(text, pos, text.size()).has_value();
}

TextEncoding EncodingOf(std::string_view bytes) {
    if (StartsWith(bytes, "\xFF\xFE")) {
        return TextEncoding::Utf16LittleEndian;
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        return TextEncoding::Utf16BigEndian;
    }
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        return TextEncoding::Utf8WithMark;
    }
    return TextEncoding::Utf8;
}

std::size_t MarkSize(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            return 2;
        case TextEncoding::Utf8WithMark:
            return 3;
        case TextEncoding::Utf8:
            break;
    }
    return 0;
}

DecodedText DecodeText(std::string bytes) {
    const TextEncoding encoding = EncodingOf(bytes);
    const std::string_view text = std::string_view(bytes).substr(MarkSize(encoding));
    switch (encoding) {
        case TextEncoding::Utf16LittleEndian:
            return {encoding, Utf16ToUtf8(text, false)};
        case TextEncoding::Utf16BigEndian:
            return {encoding, Utf16ToUtf8(text, true)};
        case TextEncoding::Utf8WithMark:
            bytes.erase(0, MarkSize(encoding));
            break;
        case TextEncoding::Utf8:
            break;
    }
    return {encoding, std::move(bytes)};
}

std::size_t DecodedSize(std::string_view bytes) {
    const TextEncoding encoding = EncodingOf(bytes);
    const std::string_view text = bytes.substr(MarkSize(encoding));
    switch (encoding) {
        case TextEncoding::Utf16LittleEndian:
            return Utf16DecodedSize(text, false);
        case TextEncoding::Utf16BigEndian:
            return Utf16DecodedSize(text, true);
        case TextEncoding::Utf8WithMark:
        case TextEncoding::Utf8:
            break;
    }
    return text.size();
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8WithMark:
            return "\xEF\xBB\xBF" + std::string(utf8);
        case TextEncoding::Utf16LittleEndian:
            return Utf8ToUtf16(utf8, false);
        case TextEncoding::Utf16BigEndian:
            return Utf8ToUtf16(utf8, true);
        case TextEncoding::Utf8:
            break;
    }
    return std::string(utf8);
}

void AppendWithInvalidUtf8Shown(std::string& shown, std::string_view text) {
    std::size_t validFrom = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length =
            static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : Utf8SequenceLength(text, pos);
        if (length == 0) {
            shown.append(text.substr(validFrom, pos - validFrom));
            shown += '?';
            validFrom = ++pos;
        } else {
            pos += length;
        }
    }
    shown.append(text.substr(validFrom));
}

std::string WithInvalidUtf8Shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    AppendWithInvalidUtf8Shown(shown, text);
    return shown;
}
