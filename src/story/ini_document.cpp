#include "story/ini_document.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "story/ascii_case.h"
#include "story/atomic_file.h"
#include "story/file_io.h"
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

struct LineCount {
    std::size_t lines = 1;
    std::size_t headers = 1;
};

// Every section and entry comes from a line of its own: sizing the lists from
// the count of line feeds and of lines opening with "[" spares a large file
// the copies and fresh pages of each growth.
LineCount CountLines(std::string_view text) {
    LineCount count;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        ++count.lines;
        if (at + 1 < text.size() && text[at + 1] == '[') {
            ++count.headers;
        }
    }
    return count;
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
    if (a.size() != b.size()) {
        return false;
    }
    if (a == b) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view UnquotedIniValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

namespace {

// Where a key or a value lies: a range of the file's text, or, with the top
// bit of at set, the whole of one written string. Sixteen bytes an entry keep
// a large story's index small.
struct TextRef {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

struct IniEntry {
    TextRef key;
    TextRef value;
};

struct IniSection {
    std::string_view name;
    std::size_t firstEntry = 0;
    std::size_t entryCount = 0;
};

struct FoldedHash {
    std::size_t operator()(std::string_view name) const noexcept {
        std::size_t hash = 14695981039346656037ULL;
        for (char c : name) {
            hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ULL;
        }
        return hash;
    }
};

struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return IniNamesMatch(a, b);
    }
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

struct IniDocument::Index {
    TextEncoding encoding = TextEncoding::Utf8;
    // Section names and the index point into text or written, whose bytes
    // stay in place when the document is moved.
    std::unique_ptr<const std::string> text = std::make_unique<const std::string>();
    std::deque<std::string> written;
    std::vector<IniSection> sections;
    std::vector<IniEntry> entries;
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> firstSection;
    mutable std::string lastFoundName;
    mutable std::size_t lastFound = kNone;

    void Parse(std::string contents, const std::string& path, IniLineObserver* observer);
    void AddLine(std::string_view line, std::size_t number, std::size_t column,
                 IniLineObserver* observer);
    void AddSection(std::string_view name);
    std::size_t FindSection(std::string_view name) const;
    std::size_t FindKey(std::size_t section, std::string_view key) const;
    TextRef Keep(std::string_view part);
    TextRef InText(std::string_view part) const;
    std::string_view View(TextRef ref) const;
    std::string BuildLines() const;
    void Clear();
};

void IniDocument::Index::Clear() {
    lastFound = kNone;
    written.clear();
    sections.clear();
    entries.clear();
    firstSection.clear();
}

void IniDocument::Index::Parse(std::string contents, const std::string& path,
                               IniLineObserver* observer) {
    if (contents.size() >= kWrittenBit) {
        RaiseCannotOpen(path, EFBIG);
    }
    text = std::make_unique<const std::string>(std::move(contents));
    Clear();

    const std::string_view bytes = *text;
    const LineCount count = CountLines(bytes);
    entries.reserve(count.lines);
    sections.reserve(count.headers);
    firstSection.reserve(count.headers);
    // The next line feed and carriage return at or after begin; each is
    // searched again only once begin has passed it, so that a file of lone CR
    // (or lone LF) line ends is still read in one pass.
    std::size_t nextLineFeed = NextOf(bytes, '\n', 0);
    std::size_t nextReturn = NextOf(bytes, '\r', 0);
    std::size_t begin = 0;
    std::size_t number = 1;
    while (begin < bytes.size()) {
        if (nextLineFeed < begin) {
            nextLineFeed = NextOf(bytes, '\n', begin);
        }
        if (nextReturn < begin) {
            nextReturn = NextOf(bytes, '\r', begin);
        }
        const std::size_t lineEnd = std::min(nextLineFeed, nextReturn);
        const std::string_view line = Trim(bytes.substr(begin, lineEnd - begin));
        AddLine(line, number, static_cast<std::size_t>(line.data() - bytes.data()) - begin,
                observer);
        if (lineEnd == bytes.size()) {
            break;
        }
        const bool crLf =
            bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n';
        begin = lineEnd + (crLf ? 2 : 1);
        ++number;
    }
}

void IniDocument::Index::AddSection(std::string_view name) {
    if (IsLookupName(name)) {
        firstSection.try_emplace(name, sections.size());
    }
    sections.push_back({name, entries.size(), 0});
}

void IniDocument::Index::AddLine(std::string_view line, std::size_t number, std::size_t column,
                                 IniLineObserver* observer) {
    if (line.empty()) {
        return;
    }
    IniLine seen;
    seen.number = number;
    seen.column = column;
    seen.text = line;
    const bool inSection = !sections.empty();
    const bool header = line.size() >= 2 && line.front() == '[' && line.back() == ']';
    if ((line.front() == ';' && !inSection) || header) {
        const std::string_view name = header ? line.substr(1, line.size() - 2) : line;
        AddSection(name);
        if (observer != nullptr) {
            seen.kind = header ? IniLineKind::Header : IniLineKind::CommentBlock;
            seen.name = name;
            observer->OnLine(seen);
        }
        return;
    }
    if (!inSection) {
        if (observer != nullptr) {
            seen.kind = IniLineKind::Dropped;
            observer->OnLine(seen);
        }
        return;
    }
    IniEntry entry;
    if (line.front() == ';') {
        entry.key = InText(line);
        seen.kind = IniLineKind::Comment;
    } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
        seen.key = Trim(line.substr(0, equals));
        seen.value = Trim(line.substr(equals + 1));
        seen.kind = seen.key.empty() ? IniLineKind::Bare : IniLineKind::Key;
        entry.key = InText(seen.key);
        entry.value = InText(seen.value);
    } else {
        seen.value = line;
        entry.value = InText(line);
    }
    entries.push_back(entry);
    ++sections.back().entryCount;
    if (observer != nullptr) {
        observer->OnLine(seen);
    }
}

std::size_t IniDocument::Index::FindSection(std::string_view name) const {
    if (!IsLookupName(name)) {
        return kNone;
    }
    // Readers ask for the keys of one section in a row: the last section found
    // is tried first. A found section stays the first of its name.
    if (lastFound != kNone && name == lastFoundName) {
        return lastFound;
    }
    const auto found = firstSection.find(name);
    if (found == firstSection.end()) {
        return kNone;
    }
    lastFoundName.assign(name);
    lastFound = found->second;
    return lastFound;
}

std::size_t IniDocument::Index::FindKey(std::size_t section, std::string_view key) const {
    if (section == kNone || !IsLookupName(key)) {
        return kNone;
    }
    const IniSection& s = sections[section];
    for (std::size_t i = s.firstEntry; i < s.firstEntry + s.entryCount; ++i) {
        if (IniNamesMatch(View(entries[i].key), key)) {
            return i;
        }
    }
    return kNone;
}

TextRef IniDocument::Index::Keep(std::string_view part) {
    const std::string& kept = written.emplace_back(WithoutLineBreaks(part));
    return {static_cast<std::uint32_t>(kWrittenBit | (written.size() - 1)),
            static_cast<std::uint32_t>(std::min<std::size_t>(kept.size(), UINT32_MAX))};
}

TextRef IniDocument::Index::InText(std::string_view part) const {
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
        const IniSection& s = sections[i];
        const bool commentNamed = IsComment(s.name);
        if (commentNamed) {
            lines += s.name;
        } else {
            lines += '[';
            lines += s.name;
            lines += ']';
        }
        lines += kCrLf;
        for (std::size_t e = s.firstEntry; e < s.firstEntry + s.entryCount; ++e) {
            const std::string_view key = View(entries[e].key);
            lines += key;
            if (!IsComment(key)) {
                lines += '=';
                lines += View(entries[e].value);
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
    if (found == kNone) {
        return false;
    }
    const IniSection& s = index_->sections[found];
    for (std::size_t i = s.firstEntry; i < s.firstEntry + s.entryCount; ++i) {
        if (!IsComment(index_->View(index_->entries[i].key))) {
            return true;
        }
    }
    return false;
}

std::string IniDocument::ReadText(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const {
    const std::size_t found = index_->FindKey(index_->FindSection(section), key);
    if (found == kNone) {
        return std::string(defaultText);
    }
    return std::string(UnquotedIniValue(index_->View(index_->entries[found].value)));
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
            index.AddSection(index.View(index.Keep(section)));
        }
        const std::size_t found = index.FindKey(target, WithoutLineBreaks(key));
        if (found != kNone) {
            index.entries[found].value = index.Keep(value);
        } else {
            IniSection& s = index.sections[target];
            const auto at = static_cast<std::ptrdiff_t>(s.firstEntry + s.entryCount);
            index.entries.insert(index.entries.begin() + at,
                                 IniEntry{index.Keep(key), index.Keep(value)});
            ++s.entryCount;
            for (std::size_t later = target + 1; later < index.sections.size(); ++later) {
                ++index.sections[later].firstEntry;
            }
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
