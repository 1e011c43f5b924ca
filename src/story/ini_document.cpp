#include "story/ini_document.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "story/ascii_case.h"
#include "story/atomic_file.h"
#include "story/file_io.h"
#include "story/file_pages.h"
#include "story/folded_name_table.h"
#include "story/heap_huge_pages.h"
#include "story/huge_pages.h"
#include "story/ini_integer.h"

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr std::uint32_t kWrittenBit = 0x80000000U;
static_assert(kIniSizeLimit <= kWrittenBit);

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsLookupName(std::string_view name) {
    return !name.empty() && name.front() != ';';
}

bool IsComment(std::string_view key) {
    return !key.empty() && key.front() == ';';
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return result;
}

}  // namespace

std::string ReadIniFileBytes(const std::string& path) {
    return *ReadWholeFile(path, kIniSizeLimit, FileEntry::AnyFile);
}

bool IniNamesMatch(std::string_view a, std::string_view b) {
    return a == b || SameIgnoringAsciiCase(a, b);
}

std::string_view UnquotedIniValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::int32_t IniIntegerValue(std::string_view text, std::int32_t defaultValue) {
    return ConvertInteger(text).value_or(defaultValue);
}

bool IniFlagValue(std::string_view text, bool defaultValue) {
    return text.empty() ? defaultValue : text.front() == '1';
}

namespace {

// Where a name, a key or a value lies: a range of the file's text, or, with
// the top bit of at set, the whole of one written string.
struct TextRef {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

struct IniEntry {
    TextRef key;
    TextRef value;
};

constexpr std::uint32_t kFromText = UINT32_MAX;

// A section keeps only where its lines stand in the text: its entries are read
// from there again whenever a lookup needs them, so that a large story's index
// is a few bytes a section instead of a few bytes a line. A section that is
// written to gets entries of its own.
struct IniSection {
    TextRef name;
    // The text from the end of the header line to the start of the next one.
    std::uint32_t bodyBegin = 0;
    std::uint32_t bodyEnd = 0;
    // The section's place in edited once it has been written to.
    std::uint32_t edited = kFromText;
    // Whether no section before this one has its name, and it can be found.
    bool firstOfName = false;
    // Whether its lines hold an entry that is not a comment.
    bool holdsEntries = false;
};

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The position of the first CR or LF at or after from, or the size of text:
// one search for either byte reads each line once, sixteen bytes at a time
// where the processor compares them together.
std::size_t NextLineEnd(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i returns = _mm_set1_epi8('\r');
    for (; from + sizeof(__m128i) <= text.size(); from += sizeof(__m128i)) {
        const __m128i sixteen =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const int ends = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(sixteen, lineFeeds), _mm_cmpeq_epi8(sixteen, returns)));
        if (ends != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(ends)));
        }
    }
#endif
    while (from < text.size() && !IsLineEnd(text[from])) {
        ++from;
    }
    return from;
}

// Splits text into lines: a line ends at CR LF, a lone CR or a lone LF, and a
// line end at the very end of the text adds no empty line.
class LineSplitter {
  public:
    explicit LineSplitter(std::string_view text) : text_(text) {}

    // The next line without its line end; false at the end of the text.
    bool Next(std::string_view& line) {
        if (next_ >= text_.size()) {
            return false;
        }
        begin_ = next_;
        const std::size_t lineEnd = NextLineEnd(text_, begin_);
        line = text_.substr(begin_, lineEnd - begin_);
        const bool crLf = lineEnd < text_.size() && text_[lineEnd] == '\r' &&
                          lineEnd + 1 < text_.size() && text_[lineEnd + 1] == '\n';
        next_ = lineEnd == text_.size() ? lineEnd : lineEnd + (crLf ? 2 : 1);
        return true;
    }
    // Where the line Next gave last begins.
    std::size_t Begin() const { return begin_; }

    // Moves on, without seeing the lines on the way, to the next line whose
    // first byte after its leading blanks is c.
    void SkipToLineOpeningWith(char c) {
        for (std::size_t from = next_;;) {
            const std::size_t found = text_.find(c, from);
            if (found == std::string_view::npos) {
                next_ = text_.size();
                return;
            }
            std::size_t start = found;
            while (start > next_ && !IsLineEnd(text_[start - 1]) && IsTrimmed(text_[start - 1])) {
                --start;
            }
            if (start == next_ || IsLineEnd(text_[start - 1])) {
                next_ = start;
                return;
            }
            from = found + 1;
        }
    }

  private:
    std::string_view text_;
    std::size_t begin_ = 0;
    std::size_t next_ = 0;
};

bool IsHeader(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// A trimmed, non-empty line inside a section, which is never a header.
struct BodyLine {
    IniLineKind kind = IniLineKind::Bare;
    std::string_view key;    // Comment: the whole line
    std::string_view value;  // Key and Bare
};

// The position of the first "=" in line, or npos. A key is mostly short: the
// first sixteen bytes are compared together before the rest is searched.
std::size_t FirstEquals(std::string_view line) {
#if defined(__SSE2__)
    if (line.size() >= sizeof(__m128i)) {
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data())), _mm_set1_epi8('=')));
        return found != 0 ? static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)))
                          : line.find('=', sizeof(__m128i));
    }
#endif
    return line.find('=');
}

BodyLine ClassifyBodyLine(std::string_view line) {
    if (line.front() == ';') {
        return {IniLineKind::Comment, line, {}};
    }
    if (const std::size_t equals = FirstEquals(line); equals != std::string_view::npos) {
        const std::string_view key = Trim(line.substr(0, equals));
        return {key.empty() ? IniLineKind::Bare : IniLineKind::Key, key,
                Trim(line.substr(equals + 1))};
    }
    return {IniLineKind::Bare, {}, line};
}

// The name of the section that a trimmed, non-empty line opens, or nothing:
// a header, or a ";" line before any section (opened: whether one has begun),
// which opens the leading comment block.
std::optional<std::string_view> SectionOpenedBy(std::string_view line, bool opened) {
    if (IsHeader(line)) {
        return line.substr(1, line.size() - 2);
    }
    if (!opened && line.front() == ';') {
        return line;
    }
    return std::nullopt;
}

bool IsBodyLine(IniLineKind kind) {
    return kind == IniLineKind::Comment || kind == IniLineKind::Key || kind == IniLineKind::Bare;
}

// A trimmed, non-empty line of raw as the reader classifies it.
IniLine ClassifiedLine(std::string_view raw, std::string_view line, std::size_t number,
                       bool opened) {
    IniLine seen;
    seen.number = number;
    seen.column = static_cast<std::size_t>(line.data() - raw.data());
    seen.text = line;
    if (const std::optional<std::string_view> name = SectionOpenedBy(line, opened)) {
        seen.kind = IsHeader(line) ? IniLineKind::Header : IniLineKind::CommentBlock;
        seen.name = *name;
    } else if (!opened) {
        seen.kind = IniLineKind::Dropped;
    } else {
        const BodyLine body = ClassifyBodyLine(line);
        seen.kind = body.kind;
        seen.key = body.kind == IniLineKind::Comment ? std::string_view() : body.key;
        seen.value = body.value;
    }
    return seen;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Whether a lookup for key finds the entry keyed entryKey.
bool Names(std::string_view entryKey, std::string_view key) {
    return entryKey.size() == key.size() && IsLookupName(key) && IniNamesMatch(entryKey, key);
}

// Whether two of keys name the same entries.
bool HasTwins(std::span<const std::string_view> keys) {
    for (std::size_t a = 0; a < keys.size(); ++a) {
        for (std::size_t b = a + 1; b < keys.size(); ++b) {
            if (Names(keys[a], keys[b])) {
                return true;
            }
        }
    }
    return false;
}

// Gives each of keys the value, as reading gives it back, of the first entry
// whose key it names, as a section's entries are offered in file order.
class FirstValueFinder {
  public:
    FirstValueFinder(std::span<const std::string_view> keys,
                     std::span<std::optional<std::string_view>> values, bool twins)
        : keys_(keys), values_(values), missing_(keys.size()), twins_(twins) {
        std::fill(values.begin(), values.end(), std::nullopt);
    }

    // False once every key has its value.
    bool Offer(std::string_view key, std::string_view value) {
        // An entry names at most one of keys without twins, and entries
        // mostly come in the order of the keys: the key after the one found
        // last is tried first.
        const std::size_t count = keys_.size();
        for (std::size_t tried = 0, k = next_; tried < count;
             ++tried, k = k + 1 == count ? 0 : k + 1) {
            if (!values_[k] && Names(key, keys_[k])) {
                values_[k] = UnquotedIniValue(value);
                --missing_;
                if (!twins_) {
                    next_ = k + 1 == count ? 0 : k + 1;
                    break;
                }
            }
        }
        return missing_ > 0;
    }

  private:
    std::span<const std::string_view> keys_;
    std::span<std::optional<std::string_view>> values_;
    std::size_t missing_;
    bool twins_;
    std::size_t next_ = 0;
};

std::unique_ptr<IniFileText> TextOf(std::string utf8) {
    auto text = std::make_unique<IniFileText>();
    text->decoded = std::move(utf8);
    text->view = text->decoded;
    return text;
}

std::unique_ptr<IniFileText> TextOf(HugePageBytes bytes, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf8 && encoding != TextEncoding::Utf8WithMark) {
        return TextOf(DecodeText(std::string(bytes.View())).utf8);
    }
    auto text = std::make_unique<IniFileText>();
    text->view = bytes.View().substr(MarkSize(encoding));
    text->file = std::move(bytes);
    return text;
}

// Bytes that stay in place elsewhere while the document lives.
std::unique_ptr<IniFileText> TextOver(std::string_view bytes, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf8 && encoding != TextEncoding::Utf8WithMark) {
        return TextOf(DecodeText(std::string(bytes)).utf8);
    }
    auto text = std::make_unique<IniFileText>();
    text->view = bytes.substr(MarkSize(encoding));
    return text;
}

// Raises "File too large" for bytes that are, or whose text would be, too
// large, before they are decoded.
void RefuseTooLarge(std::string_view bytes, const std::string& path) {
    if (bytes.size() >= kIniSizeLimit || DecodedSize(bytes) >= kIniSizeLimit) {
        RaiseCannotOpen(path, EFBIG);
    }
}

}  // namespace

struct IniDocument::Index {
    TextEncoding encoding = TextEncoding::Utf8;
    // Names and entries point into text or written, whose bytes stay in place
    // when the document is moved.
    std::unique_ptr<IniFileText> text = TextOf(std::string());
    // A text of the caller's that reading gives back, and how far another
    // reader of it has read: never past there.
    HugePageBytes* sharedFile = nullptr;
    const std::atomic<std::size_t>* sharedReadTo = nullptr;
    std::deque<std::string> written;
    std::vector<IniSection> sections;
    std::vector<std::vector<IniEntry>> edited;
    FoldedNameTable firstSection;
    mutable std::string lastFoundName;
    mutable std::size_t lastFound = kNone;
    // The entries of the section read from the text last, since readers ask
    // for the keys of one section in a row.
    mutable std::vector<IniEntry> readEntries;
    mutable std::size_t readSection = kNone;
    // An observer's reading classifies every line of the text: the entries
    // of each section read then are kept, in file order, so that reading a
    // section does not classify its lines again. Section i's entries are
    // observedEntries[observedFirst[i]] up to observedFirst[i + 1]; both are
    // empty when no observer read the text.
    std::vector<IniEntry, HugePageAllocator<IniEntry>> observedEntries;
    std::vector<std::uint32_t> observedFirst;

    void Parse(std::unique_ptr<IniFileText> contents, const std::string& path,
               IniLineObserver* observer);
    void AddWrittenSection(TextRef name);
    std::size_t SectionNamed(std::size_t at, std::string_view name) const;
    std::size_t FindSection(std::string_view name) const;
    // The section HasSection(name) finds present, or kNone.
    std::size_t FindPresentSection(std::string_view name) const;
    // Where the sections of the run nameOf(0), nameOf(1), ... lie.
    std::vector<std::size_t> PresentRun(const SectionName& nameOf, std::size_t limit) const;
    void PrefetchText(std::uint32_t at) const;
    // Valid until the next call of Entries or of a write.
    std::span<const IniEntry> Entries(std::size_t section) const;
    std::vector<IniEntry>& EditedEntries(std::size_t section);
    bool HoldsNonComment(std::size_t section) const;
    const IniEntry* FindKey(std::span<const IniEntry> entries, std::string_view key) const;
    // Offers the section's entries in file order until finder has all it
    // wants, from the section's lines unless its entries are at hand.
    void Offer(std::size_t section, FirstValueFinder& finder) const;
    TextRef Keep(std::string_view part);
    TextRef InText(std::string_view part) const;
    std::string_view View(TextRef ref) const;
    std::string_view Body(const IniSection& section) const;
    std::string BuildLines() const;
    void Clear();
};

void IniDocument::Index::Clear() {
    lastFound = kNone;
    readSection = kNone;
    readEntries.clear();
    observedEntries = {};
    observedFirst = {};
    written.clear();
    sections.clear();
    edited.clear();
    firstSection.Clear();
}

void IniDocument::Index::Parse(std::unique_ptr<IniFileText> contents, const std::string& path,
                               IniLineObserver* observer) {
    if (contents->view.size() >= kWrittenBit) {
        RaiseCannotOpen(path, EFBIG);
    }
    text = std::move(contents);
    Clear();

    const std::string_view bytes = text->view;
    // The sections that lookups can find, indexed once they are all known.
    std::vector<std::uint32_t> named;
    std::vector<std::uint32_t> hashes;
    if (observer != nullptr) {
        // About an entry for every 32 bytes, in huge pages for a large text,
        // so that the entries are seldom copied as they grow; pages that stay
        // unused cost nothing.
        observedEntries.reserve(bytes.size() / 32);
    }
    LineSplitter lines(bytes);
    std::string_view raw;
    for (std::size_t number = 1; lines.Next(raw); ++number) {
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            continue;
        }
        const bool opened = !sections.empty();
        if (const std::optional<std::string_view> name = SectionOpenedBy(line, opened)) {
            const auto begin = static_cast<std::uint32_t>(lines.Begin());
            if (opened) {
                sections.back().bodyEnd = begin;
            }
            if (IsLookupName(*name)) {
                named.push_back(static_cast<std::uint32_t>(sections.size()));
                hashes.push_back(FoldedNameTable::Hash(*name));
            }
            const auto bodyBegin = static_cast<std::uint32_t>(begin + raw.size());
            sections.push_back({InText(*name), bodyBegin, bodyBegin});
            if (observer != nullptr) {
                observedFirst.push_back(static_cast<std::uint32_t>(observedEntries.size()));
            }
        } else if (opened) {
            sections.back().holdsEntries = sections.back().holdsEntries || line.front() != ';';
        }
        if (observer != nullptr) {
            const IniLine seen = ClassifiedLine(raw, line, number, opened);
            if (IsBodyLine(seen.kind)) {
                observedEntries.push_back(
                    {InText(seen.kind == IniLineKind::Comment ? seen.text : seen.key),
                     InText(seen.value)});
            }
            observer->OnLine(seen);
        } else if (!sections.empty() && sections.back().holdsEntries) {
            // Past a section's first entry only headers change the index.
            lines.SkipToLineOpeningWith('[');
        }
    }
    if (!sections.empty()) {
        sections.back().bodyEnd = static_cast<std::uint32_t>(bytes.size());
    }
    if (observer != nullptr) {
        observedFirst.push_back(static_cast<std::uint32_t>(observedEntries.size()));
    }
    firstSection.AddAllFirst(
        named, hashes, [this](std::uint32_t at) { return View(sections[at].name); },
        [this](std::uint32_t at) { sections[at].firstOfName = true; });
}

void IniDocument::Index::AddWrittenSection(TextRef name) {
    const auto at = static_cast<std::uint32_t>(sections.size());
    sections.push_back({name, 0, 0});
    sections.back().firstOfName =
        IsLookupName(View(name)) && firstSection.AddFirst(View(name), at, [this](std::uint32_t i) {
            return View(sections[i].name);
        });
}

// at if the section there is the one a lookup of name finds, else kNone.
std::size_t IniDocument::Index::SectionNamed(std::size_t at, std::string_view name) const {
    return at < sections.size() && sections[at].firstOfName &&
                   IniNamesMatch(View(sections[at].name), name)
               ? at
               : kNone;
}

std::size_t IniDocument::Index::FindSection(std::string_view name) const {
    if (!IsLookupName(name)) {
        return kNone;
    }
    // A found section stays the first of its name.
    if (lastFound != kNone && name == lastFoundName) {
        return lastFound;
    }
    // Readers mostly go through a story in file order, so the section after
    // the one found last is tried before the table, whose slots miss the cache.
    std::size_t found = lastFound == kNone ? kNone : SectionNamed(lastFound + 1, name);
    if (found == kNone) {
        const std::optional<std::uint32_t> slot =
            firstSection.Find(name, [this](std::uint32_t at) { return View(sections[at].name); });
        if (!slot) {
            return kNone;
        }
        found = *slot;
    }
    lastFoundName.assign(name);
    lastFound = found;
    // The next sections' names are the likeliest to be compared next, and
    // sections lie far apart in a large text: they are fetched a few lookups
    // ahead, since a lookup takes less time than a fetch from memory.
    constexpr std::size_t kAhead = 4;
    if (found + kAhead < sections.size()) {
        PrefetchText(sections[found + kAhead].name.at);
    }
    return lastFound;
}

std::size_t IniDocument::Index::FindPresentSection(std::string_view name) const {
    const std::size_t found = FindSection(name);
    return found != kNone && HoldsNonComment(found) ? found : kNone;
}

std::vector<std::size_t> IniDocument::Index::PresentRun(const SectionName& nameOf,
                                                        std::size_t limit) const {
    std::vector<std::size_t> places;
    // Each section of the run is a different one: no more places than
    // sections, and reserved room that stays unused costs nothing.
    places.reserve(std::min(limit, sections.size()));
    for (std::size_t i = 0; i < limit; ++i) {
        const std::size_t found = FindPresentSection(nameOf(i));
        if (found == kNone) {
            break;
        }
        places.push_back(found);
    }
    return places;
}

void IniDocument::Index::PrefetchText(std::uint32_t at) const {
    if ((at & kWrittenBit) == 0 && at < text->view.size()) {
        __builtin_prefetch(text->view.data() + at);
    }
}

std::string_view IniDocument::Index::Body(const IniSection& section) const {
    return text->view.substr(section.bodyBegin, section.bodyEnd - section.bodyBegin);
}

std::span<const IniEntry> IniDocument::Index::Entries(std::size_t section) const {
    const IniSection& s = sections[section];
    if (s.edited != kFromText) {
        return edited[s.edited];
    }
    if (section + 1 < observedFirst.size()) {
        return std::span<const IniEntry>(observedEntries)
            .subspan(observedFirst[section], observedFirst[section + 1] - observedFirst[section]);
    }
    if (readSection == section) {
        return readEntries;
    }
    readEntries.clear();
    LineSplitter lines(Body(s));
    std::string_view raw;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
        if (!line.empty()) {
            const BodyLine body = ClassifyBodyLine(line);
            readEntries.push_back({InText(body.key), InText(body.value)});
        }
    }
    readSection = section;
    return readEntries;
}

std::vector<IniEntry>& IniDocument::Index::EditedEntries(std::size_t section) {
    IniSection& s = sections[section];
    if (s.edited == kFromText) {
        const std::span<const IniEntry> read = Entries(section);
        std::vector<IniEntry> entries(read.begin(), read.end());
        s.edited = static_cast<std::uint32_t>(edited.size());
        edited.push_back(std::move(entries));
        readSection = kNone;
    }
    return edited[s.edited];
}

bool IniDocument::Index::HoldsNonComment(std::size_t section) const {
    const IniSection& s = sections[section];
    if (s.edited != kFromText) {
        const std::vector<IniEntry>& entries = edited[s.edited];
        return std::any_of(entries.begin(), entries.end(),
                           [this](const IniEntry& e) { return !IsComment(View(e.key)); });
    }
    return s.holdsEntries;
}

const IniEntry* IniDocument::Index::FindKey(std::span<const IniEntry> entries,
                                            std::string_view key) const {
    for (const IniEntry& entry : entries) {
        if (Names(View(entry.key), key)) {
            return &entry;
        }
    }
    return nullptr;
}

void IniDocument::Index::Offer(std::size_t section, FirstValueFinder& finder) const {
    const IniSection& s = sections[section];
    if (s.edited != kFromText || readSection == section || section + 1 < observedFirst.size()) {
        for (const IniEntry& entry : Entries(section)) {
            if (!finder.Offer(View(entry.key), View(entry.value))) {
                return;
            }
        }
        return;
    }
    LineSplitter lines(Body(s));
    std::string_view raw;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            continue;
        }
        const BodyLine body = ClassifyBodyLine(line);
        if (body.kind == IniLineKind::Key && !finder.Offer(body.key, body.value)) {
            return;
        }
    }
}

TextRef IniDocument::Index::Keep(std::string_view part) {
    const std::string& kept = written.emplace_back(WithoutLineBreaks(part));
    return {static_cast<std::uint32_t>(kWrittenBit | (written.size() - 1)),
            static_cast<std::uint32_t>(std::min<std::size_t>(kept.size(), UINT32_MAX))};
}

TextRef IniDocument::Index::InText(std::string_view part) const {
    // An empty part may have no place in the text.
    if (part.empty()) {
        return {};
    }
    return {static_cast<std::uint32_t>(part.data() - text->view.data()),
            static_cast<std::uint32_t>(part.size())};
}

inline std::string_view IniDocument::Index::View(TextRef ref) const {
    if ((ref.at & kWrittenBit) != 0) {
        return written[ref.at & ~kWrittenBit];
    }
    return text->view.substr(ref.at, ref.size);
}

std::string IniDocument::Index::BuildLines() const {
    std::string lines;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string_view name = View(sections[i].name);
        const bool commentNamed = IsComment(name);
        if (commentNamed) {
            lines += name;
        } else {
            lines += '[';
            lines += name;
            lines += ']';
        }
        lines += kCrLf;
        for (const IniEntry& entry : Entries(i)) {
            const std::string_view key = View(entry.key);
            lines += key;
            if (!IsComment(key)) {
                lines += '=';
                lines += View(entry.value);
            }
            lines += kCrLf;
        }
        if (i + 1 < sections.size() && !commentNamed) {
            lines += kCrLf;
        }
    }
    return lines;
}

IniDocument::IniDocument(std::string path)
    : path_(std::move(path)), index_(std::make_unique<Index>()) {}

IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

std::unique_ptr<IniFileText> ReadIniFileText(const std::string& path) {
    const std::optional<OpenedFile> opened = OpenWholeFile(path, kIniSizeLimit, FileEntry::AnyFile);
    if (!opened) {
        RaiseCannotOpen(path, ENOENT);
    }
    if (opened->size < kHugePageSize) {
        std::string bytes;
        bytes.reserve(opened->size);
        if (const int error = ReadToEnd(opened->file.Get(), kIniSizeLimit, bytes); error != 0) {
            RaiseCannotOpen(path, error);
        }
        return IniFileTextOf(path, std::move(bytes));
    }
    // A large story is read straight into huge pages and, when it is UTF-8,
    // kept there as the text. Its index and the values its readers copy out,
    // which together take about as much as the text, come from huge pages of
    // the heap.
    HugePageBytes bytes = ReadInHugePages(*opened, path, kIniSizeLimit);
    RefuseTooLarge(bytes.View(), path);
    GrowHeapInHugePages(bytes.Size());
    const TextEncoding encoding = EncodingOf(bytes.View());
    std::unique_ptr<IniFileText> text = TextOf(std::move(bytes), encoding);
    text->encoding = encoding;
    return text;
}

std::unique_ptr<IniFileText> IniFileTextOf(const std::string& path, std::string bytes) {
    RefuseTooLarge(bytes, path);
    DecodedText decoded = DecodeText(std::move(bytes));
    std::unique_ptr<IniFileText> text = TextOf(std::move(decoded.utf8));
    text->encoding = decoded.encoding;
    return text;
}

void ObserveIniLines(std::string_view text, IniLineObserver& observer) {
    LineSplitter lines(text);
    std::string_view raw;
    bool opened = false;
    for (std::size_t number = 1; lines.Next(raw); ++number) {
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            continue;
        }
        const IniLine seen = ClassifiedLine(raw, line, number, opened);
        opened =
            opened || seen.kind == IniLineKind::Header || seen.kind == IniLineKind::CommentBlock;
        observer.OnLine(seen);
    }
}

IniDocument IniDocument::Open(std::string path, IniLineObserver* observer) {
    if (!IsRegularFile(path)) {
        return IniDocument(std::move(path));
    }
    std::unique_ptr<IniFileText> text = ReadIniFileText(path);
    IniDocument document(std::move(path));
    document.index_->encoding = text->encoding;
    document.index_->Parse(std::move(text), document.path_, observer);
    return document;
}

IniDocument IniDocument::OpenRegularFile(std::string path) {
    std::optional<std::string> bytes =
        ReadWholeFile(path, kIniSizeLimit, FileEntry::RegularFileItself);
    if (!bytes) {
        return IniDocument(std::move(path));
    }
    return FromBytes(std::move(path), std::move(*bytes), nullptr);
}

IniDocument IniDocument::FromBytes(std::string path, std::string bytes, IniLineObserver* observer) {
    IniDocument document(std::move(path));
    std::unique_ptr<IniFileText> text = IniFileTextOf(document.path_, std::move(bytes));
    document.index_->encoding = text->encoding;
    document.index_->Parse(std::move(text), document.path_, observer);
    return document;
}

IniDocument IniDocument::FromBytesInPlace(std::string path, std::string_view bytes,
                                          IniLineObserver* observer) {
    IniDocument document(std::move(path));
    RefuseTooLarge(bytes, document.path_);
    const TextEncoding encoding = EncodingOf(bytes);
    document.index_->encoding = encoding;
    document.index_->Parse(TextOver(bytes, encoding), document.path_, observer);
    return document;
}

IniDocument IniDocument::OverText(std::string path, const IniFileText& text,
                                  IniLineObserver* observer) {
    IniDocument document(std::move(path));
    document.index_->encoding = text.encoding;
    auto over = std::make_unique<IniFileText>();
    over->view = text.view;
    document.index_->Parse(std::move(over), document.path_, observer);
    return document;
}

IniDocument IniDocument::OverTextReadAlong(std::string path, IniFileText& text,
                                           const std::atomic<std::size_t>& readTo) {
    IniDocument document = OverText(std::move(path), text);
    if (text.file.Size() > 0) {
        document.index_->sharedFile = &text.file;
        document.index_->sharedReadTo = &readTo;
    }
    return document;
}

TextEncoding IniDocument::Encoding() const {
    return index_->encoding;
}

std::string_view IniDocument::Text() const {
    return index_->text->view;
}

bool IniDocument::HasSection(std::string_view section) const {
    return index_->FindPresentSection(section) != kNone;
}

std::size_t IniDocument::PresentRunLength(const SectionName& nameOf, std::size_t limit) const {
    return index_->PresentRun(nameOf, limit).size();
}

void IniDocument::ReadFirstValues(std::string_view section, std::span<const std::string_view> keys,
                                  std::span<std::optional<std::string_view>> values) const {
    FirstValueFinder finder(keys, values, HasTwins(keys));
    if (const std::size_t found = index_->FindSection(section); found != kNone) {
        index_->Offer(found, finder);
    }
}

std::string IniDocument::ReadText(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const {
    const std::size_t found = index_->FindSection(section);
    const IniEntry* entry = found == kNone ? nullptr : index_->FindKey(index_->Entries(found), key);
    if (entry == nullptr) {
        return std::string(defaultText);
    }
    return std::string(UnquotedIniValue(index_->View(entry->value)));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) const {
    return IniIntegerValue(ReadText(section, key, {}), defaultValue);
}

bool IniDocument::ReadFlag(std::string_view section, std::string_view key,
                           bool defaultValue) const {
    return IniFlagValue(ReadText(section, key, {}), defaultValue);
}

void IniDocument::WriteText(std::string_view section, std::string_view key,
                            std::string_view value) {
    Index& index = *index_;
    if (!section.empty() && !key.empty()) {
        std::size_t target = index.FindSection(WithoutLineBreaks(section));
        if (target == kNone) {
            target = index.sections.size();
            index.AddWrittenSection(index.Keep(section));
        }
        std::vector<IniEntry>& entries = index.EditedEntries(target);
        if (const IniEntry* found = index.FindKey(entries, WithoutLineBreaks(key))) {
            entries[static_cast<std::size_t>(found - entries.data())].value = index.Keep(value);
        } else {
            entries.push_back({index.Keep(key), index.Keep(value)});
        }
    }
    StoreUnlessHeld();
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteText(section, key, std::to_string(value));
}

void IniDocument::Flush() {
    StoreUnlessHeld();
}

void IniDocument::StoreUnlessHeld() {
    if (storesHeld_) {
        storeDue_ = true;
    } else {
        Store();
    }
}

IniDocument::StoreOnce::StoreOnce(IniDocument& document) : document_(document) {
    document_.storesHeld_ = true;
}

IniDocument::StoreOnce::~StoreOnce() {
    document_.storesHeld_ = false;
    document_.storeDue_ = false;
}

void IniDocument::StoreOnce::Commit() {
    document_.storesHeld_ = false;
    if (std::exchange(document_.storeDue_, false)) {
        document_.Store();
    }
}

void IniDocument::Close() {
    index_->Clear();
    index_->text = TextOf(std::string());
}

void IniDocument::ReadRunOnceAndClose(const SectionName& nameOf, std::size_t limit,
                                      std::span<const std::string_view> keys,
                                      const RunCounted& counted, const TakeValues& take) {
    Index& index = *index_;
    const std::vector<std::size_t> places = index.PresentRun(nameOf, limit);
    const std::size_t count = places.size();
    if (counted) {
        counted(count);
    }
    // needed[i]: where the text that sections i and later read begins.
    std::vector<std::uint32_t> needed(count + 1, UINT32_MAX);
    for (std::size_t i = count; i-- > 0;) {
        needed[i] = std::min(needed[i + 1], index.sections[places[i]].bodyBegin);
    }
    const IniFileText& text = *index.text;
    HugePageBytes* const file = index.text->file.Size() > 0 ? &index.text->file : index.sharedFile;
    const std::size_t textInFile =
        file == nullptr ? 0 : static_cast<std::size_t>(text.view.data() - file->Data());
    std::vector<std::optional<std::string_view>> values(keys.size());
    const bool twins = HasTwins(keys);
    for (std::size_t i = 0; i < count; ++i) {
        FirstValueFinder finder(keys, values, twins);
        if (i + 1 < count) {
            index.PrefetchText(index.sections[places[i + 1]].bodyBegin);
        }
        index.Offer(places[i], finder);
        take(i, values);
        if (file != nullptr) {
            std::size_t readBefore = std::min<std::size_t>(needed[i + 1], text.view.size());
            if (index.sharedReadTo != nullptr) {
                readBefore =
                    std::min(readBefore, index.sharedReadTo->load(std::memory_order_acquire));
            }
            file->ReleaseBefore(textInFile + readBefore);
        }
    }
    Close();
}

void IniDocument::Store() {
    std::string lines = index_->BuildLines();
    CreateFolderOf(path_);
    const TextEncoding encoding = index_->encoding;
    std::string bytes = EncodeText(lines, encoding);
    // The document as the file will read is built before the store, so that
    // nothing after a successful store can fail: UTF-16 cannot carry bytes
    // that are not UTF-8, and the file holds U+FFFD in their place.
    auto stored = std::make_unique<Index>();
    stored->encoding = encoding;
    const bool utf16 =
        encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian;
    stored->Parse(TextOf(utf16 ? DecodeText(bytes).utf8 : std::move(lines)), path_, nullptr);
    StoreFileAtomically(path_, bytes);
    index_.swap(stored);
}
