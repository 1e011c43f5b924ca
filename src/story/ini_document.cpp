#include "story/ini_document.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "story/ascii_case.h"
#include "story/atomic_file.h"
#include "story/file_io.h"
#include "story/folded_name_table.h"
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

// The position of the next c at or after from, or the size of text.
std::size_t NextOf(std::string_view text, char c, std::size_t from) {
    return std::min(text.find(c, from), text.size());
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
};

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Splits text into lines: a line ends at CR LF, a lone CR or a lone LF, and a
// line end at the very end of the text adds no empty line. Each line end is
// searched for only once, so that a file of lone CR (or lone LF) line ends is
// still read in one pass.
class LineSplitter {
  public:
    explicit LineSplitter(std::string_view text)
        : text_(text), nextLineFeed_(NextOf(text, '\n', 0)), nextReturn_(NextOf(text, '\r', 0)) {}

    // The next line without its line end; false at the end of the text.
    bool Next(std::string_view& line) {
        if (next_ >= text_.size()) {
            return false;
        }
        begin_ = next_;
        if (nextLineFeed_ < begin_) {
            nextLineFeed_ = NextOf(text_, '\n', begin_);
        }
        if (nextReturn_ < begin_) {
            nextReturn_ = NextOf(text_, '\r', begin_);
        }
        const std::size_t lineEnd = std::min(nextLineFeed_, nextReturn_);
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
    std::size_t nextLineFeed_;
    std::size_t nextReturn_;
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

BodyLine ClassifyBodyLine(std::string_view line) {
    if (line.front() == ';') {
        return {IniLineKind::Comment, line, {}};
    }
    if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
        const std::string_view key = Trim(line.substr(0, equals));
        return {key.empty() ? IniLineKind::Bare : IniLineKind::Key, key,
                Trim(line.substr(equals + 1))};
    }
    return {IniLineKind::Bare, {}, line};
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

struct IniDocument::Index {
    TextEncoding encoding = TextEncoding::Utf8;
    // Names and entries point into text or written, whose bytes stay in place
    // when the document is moved.
    std::unique_ptr<const std::string> text = std::make_unique<const std::string>();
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

    void Parse(std::string contents, const std::string& path, IniLineObserver* observer);
    void AddSection(TextRef name, std::uint32_t bodyBegin);
    std::size_t FindSection(std::string_view name) const;
    // Valid until the next call of Entries or of a write.
    const std::vector<IniEntry>& Entries(std::size_t section) const;
    std::vector<IniEntry>& EditedEntries(std::size_t section);
    bool HoldsNonComment(std::size_t section) const;
    const IniEntry* FindKey(const std::vector<IniEntry>& entries, std::string_view key) const;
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
    written.clear();
    sections.clear();
    edited.clear();
    firstSection.Clear();
}

void IniDocument::Index::Parse(std::string contents, const std::string& path,
                               IniLineObserver* observer) {
    if (contents.size() >= kWrittenBit) {
        RaiseCannotOpen(path, EFBIG);
    }
    text = std::make_unique<const std::string>(std::move(contents));
    Clear();

    const std::string_view bytes = *text;
    LineSplitter lines(bytes);
    std::string_view raw;
    for (std::size_t number = 1; lines.Next(raw); ++number) {
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            continue;
        }
        IniLine seen;
        seen.number = number;
        seen.column = static_cast<std::size_t>(line.data() - raw.data());
        seen.text = line;
        const bool header = IsHeader(line);
        if (header || (line.front() == ';' && sections.empty())) {
            const auto begin = static_cast<std::uint32_t>(lines.Begin());
            if (!sections.empty()) {
                sections.back().bodyEnd = begin;
            }
            const std::string_view name = header ? line.substr(1, line.size() - 2) : line;
            AddSection(InText(name), static_cast<std::uint32_t>(begin + raw.size()));
            seen.kind = header ? IniLineKind::Header : IniLineKind::CommentBlock;
            seen.name = name;
        } else if (sections.empty()) {
            seen.kind = IniLineKind::Dropped;
        } else if (observer != nullptr) {
            const BodyLine body = ClassifyBodyLine(line);
            seen.kind = body.kind;
            seen.key = body.kind == IniLineKind::Comment ? std::string_view() : body.key;
            seen.value = body.value;
        }
        if (observer != nullptr) {
            observer->OnLine(seen);
        } else if (!sections.empty()) {
            // Inside a section only headers change the index.
            lines.SkipToLineOpeningWith('[');
        }
    }
    if (!sections.empty()) {
        sections.back().bodyEnd = static_cast<std::uint32_t>(bytes.size());
    }
}

void IniDocument::Index::AddSection(TextRef name, std::uint32_t bodyBegin) {
    const std::string_view shown = View(name);
    if (IsLookupName(shown)) {
        firstSection.AddFirst(shown, static_cast<std::uint32_t>(sections.size()),
                              [this](std::uint32_t at) { return View(sections[at].name); });
    }
    sections.push_back({name, bodyBegin, bodyBegin, kFromText});
}

std::size_t IniDocument::Index::FindSection(std::string_view name) const {
    if (!IsLookupName(name)) {
        return kNone;
    }
    // A found section stays the first of its name.
    if (lastFound != kNone && name == lastFoundName) {
        return lastFound;
    }
    const std::optional<std::uint32_t> found =
        firstSection.Find(name, [this](std::uint32_t at) { return View(sections[at].name); });
    if (!found) {
        return kNone;
    }
    lastFoundName.assign(name);
    lastFound = *found;
    return lastFound;
}

std::string_view IniDocument::Index::Body(const IniSection& section) const {
    return std::string_view(*text).substr(section.bodyBegin, section.bodyEnd - section.bodyBegin);
}

const std::vector<IniEntry>& IniDocument::Index::Entries(std::size_t section) const {
    const IniSection& s = sections[section];
    if (s.edited != kFromText) {
        return edited[s.edited];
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
        std::vector<IniEntry> entries = Entries(section);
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
    LineSplitter lines(Body(s));
    std::string_view raw;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
        if (!line.empty() && line.front() != ';') {
            return true;
        }
    }
    return false;
}

const IniEntry* IniDocument::Index::FindKey(const std::vector<IniEntry>& entries,
                                            std::string_view key) const {
    if (!IsLookupName(key)) {
        return nullptr;
    }
    for (const IniEntry& entry : entries) {
        if (entry.key.size == key.size() && IniNamesMatch(View(entry.key), key)) {
            return &entry;
        }
    }
    return nullptr;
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
    return {static_cast<std::uint32_t>(part.data() - text->data()),
            static_cast<std::uint32_t>(part.size())};
}

std::string_view IniDocument::Index::View(TextRef ref) const {
    if ((ref.at & kWrittenBit) != 0) {
        return written[ref.at & ~kWrittenBit];
    }
    return std::string_view(*text).substr(ref.at, ref.size);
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

IniDocument IniDocument::Open(std::string path, IniLineObserver* observer) {
    if (!IsRegularFile(path)) {
        return IniDocument(std::move(path));
    }
    std::string bytes = *ReadWholeFile(path, kIniSizeLimit, FileEntry::AnyFile);
    return FromBytes(std::move(path), std::move(bytes), observer);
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
    if (bytes.size() >= kIniSizeLimit || DecodedSize(bytes) >= kIniSizeLimit) {
        RaiseCannotOpen(document.path_, EFBIG);
    }
    DecodedText decoded = DecodeText(std::move(bytes));
    document.index_->encoding = decoded.encoding;
    document.index_->Parse(std::move(decoded.utf8), document.path_, observer);
    return document;
}

TextEncoding IniDocument::Encoding() const {
    return index_->encoding;
}

std::string_view IniDocument::Text() const {
    return *index_->text;
}

bool IniDocument::HasSection(std::string_view section) const {
    const std::size_t found = index_->FindSection(section);
    return found != kNone && index_->HoldsNonComment(found);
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
    return ConvertInteger(ReadText(section, key, {})).value_or(defaultValue);
}

bool IniDocument::ReadFlag(std::string_view section, std::string_view key,
                           bool defaultValue) const {
    const std::string text = ReadText(section, key, {});
    return text.empty() ? defaultValue : text.front() == '1';
}

void IniDocument::WriteText(std::string_view section, std::string_view key,
                            std::string_view value) {
    Index& index = *index_;
    if (!section.empty() && !key.empty()) {
        std::size_t target = index.FindSection(WithoutLineBreaks(section));
        if (target == kNone) {
            target = index.sections.size();
            index.AddSection(index.Keep(section), 0);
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
    index_->text = std::make_unique<const std::string>();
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
    stored->Parse(utf16 ? DecodeText(bytes).utf8 : std::move(lines), path_, nullptr);
    StoreFileAtomically(path_, bytes);
    index_.swap(stored);
}
