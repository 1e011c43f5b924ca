#include "story/ini_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "story/ascii_case.h"
#include "story/atomic_file.h"
#include "story/ini_integer.h"

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr std::uint32_t kWrittenBit = 0x80000000U;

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

[[noreturn]] void CannotOpen(const std::string& path, int error) {
    throw std::runtime_error("Unable to open file \"" + path + "\": " + std::strerror(error));
}

// The bytes of the file at path, refused as too large once they would reach
// limit: from the file's size before anything is read, and again while
// reading, for a file that grows meanwhile.
std::string ReadWholeFile(const std::string& path, std::size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        CannotOpen(path, errno);
    }
    const auto fail = [fd, &path](int error) {
        close(fd);
        CannotOpen(path, error);
    };
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        fail(errno);
    }
    const auto size = static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0));
    if (size >= limit) {
        fail(EFBIG);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail(errno);
        }
        if (got == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(got) >= limit) {
            fail(EFBIG);
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

// The directory part of a store's path, its separator included.
std::string DirectoryPart(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("\\/:");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void CreateDirectoryPart(const std::string& path) {
    const std::string directory = DirectoryPart(path);
    if (directory.empty()) {
        return;
    }
    std::error_code error;
    if (std::filesystem::is_directory(directory, error)) {
        return;
    }
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory)) {
        throw std::runtime_error("Could not create directory \"" + directory + "\"");
    }
}

}  // namespace

std::size_t IniDocument::FoldedHash::operator()(std::string_view name) const noexcept {
    std::size_t hash = 14695981039346656037ULL;
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ULL;
    }
    return hash;
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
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

IniDocument::IniDocument(std::string path)
    : path_(std::move(path)), text_(std::make_unique<const std::string>()) {}

IniDocument IniDocument::Open(std::string path) {
    IniDocument document(std::move(path));
    std::error_code error;
    if (!std::filesystem::is_regular_file(document.path_, error)) {
        return document;
    }
    std::string bytes = ReadWholeFile(document.path_, kWrittenBit);
    if (DecodedSize(bytes) >= kWrittenBit) {
        CannotOpen(document.path_, EFBIG);
    }
    DecodedText decoded = DecodeText(std::move(bytes));
    document.encoding_ = decoded.encoding;
    document.Parse(std::move(decoded.utf8));
    return document;
}

void IniDocument::Parse(std::string text) {
    if (text.size() >= kWrittenBit) {
        CannotOpen(path_, EFBIG);
    }
    text_ = std::make_unique<const std::string>(std::move(text));
    lastFound_ = kNone;
    written_.clear();
    sections_.clear();
    entries_.clear();
    firstSection_.clear();

    const std::string_view bytes = *text_;
    const LineCount count = CountLines(bytes);
    entries_.reserve(count.lines);
    sections_.reserve(count.headers);
    firstSection_.reserve(count.headers);
    // The next line feed and carriage return at or after begin; each is
    // searched again only once begin has passed it, so that a file of lone CR
    // (or lone LF) line ends is still read in one pass.
    std::size_t nextLineFeed = NextOf(bytes, '\n', 0);
    std::size_t nextReturn = NextOf(bytes, '\r', 0);
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        if (nextLineFeed < begin) {
            nextLineFeed = NextOf(bytes, '\n', begin);
        }
        if (nextReturn < begin) {
            nextReturn = NextOf(bytes, '\r', begin);
        }
        const std::size_t lineEnd = std::min(nextLineFeed, nextReturn);
        AddLine(Trim(bytes.substr(begin, lineEnd - begin)));
        if (lineEnd == bytes.size()) {
            break;
        }
        const bool crLf =
            bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n';
        begin = lineEnd + (crLf ? 2 : 1);
    }
}

void IniDocument::AddLine(std::string_view line) {
    if (line.empty()) {
        return;
    }
    const bool inSection = !sections_.empty();
    const bool header = line.size() >= 2 && line.front() == '[' && line.back() == ']';
    if ((line.front() == ';' && !inSection) || header) {
        const std::string_view name = header ? line.substr(1, line.size() - 2) : line;
        if (IsLookupName(name)) {
            firstSection_.try_emplace(name, sections_.size());
        }
        sections_.push_back({name, entries_.size(), 0});
        return;
    }
    if (!inSection) {
        return;
    }
    IniEntry entry;
    if (line.front() == ';') {
        entry.key = InText(line);
    } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
        entry.key = InText(Trim(line.substr(0, equals)));
        entry.value = InText(Trim(line.substr(equals + 1)));
    } else {
        entry.value = InText(line);
    }
    entries_.push_back(entry);
    ++sections_.back().entryCount;
}

std::size_t IniDocument::FindSection(std::string_view name) const {
    if (!IsLookupName(name)) {
        return kNone;
    }
    // Readers ask for the keys of one section in a row: the last section found
    // is tried first. A found section stays the first of its name.
    if (lastFound_ != kNone && name == lastFoundName_) {
        return lastFound_;
    }
    const auto found = firstSection_.find(name);
    if (found == firstSection_.end()) {
        return kNone;
    }
    lastFoundName_.assign(name);
    lastFound_ = found->second;
    return lastFound_;
}

std::size_t IniDocument::FindKey(std::size_t section, std::string_view key) const {
    if (section == kNone || !IsLookupName(key)) {
        return kNone;
    }
    const IniSection& s = sections_[section];
    for (std::size_t i = s.firstEntry; i < s.firstEntry + s.entryCount; ++i) {
        if (FoldedEqual{}(View(entries_[i].key), key)) {
            return i;
        }
    }
    return kNone;
}

bool IniDocument::HasSection(std::string_view section) const {
    const std::size_t found = FindSection(section);
    if (found == kNone) {
        return false;
    }
    const IniSection& s = sections_[found];
    for (std::size_t i = s.firstEntry; i < s.firstEntry + s.entryCount; ++i) {
        if (!IsComment(View(entries_[i].key))) {
            return true;
        }
    }
    return false;
}

std::string IniDocument::ReadText(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const {
    const std::size_t found = FindKey(FindSection(section), key);
    if (found == kNone) {
        return std::string(defaultText);
    }
    std::string_view value = View(entries_[found].value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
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

IniDocument::TextRef IniDocument::Keep(std::string_view text) {
    const std::string& kept = written_.emplace_back(WithoutLineBreaks(text));
    return {static_cast<std::uint32_t>(kWrittenBit | (written_.size() - 1)),
            static_cast<std::uint32_t>(std::min<std::size_t>(kept.size(), UINT32_MAX))};
}

IniDocument::TextRef IniDocument::InText(std::string_view part) const {
    return {static_cast<std::uint32_t>(part.data() - text_->data()),
            static_cast<std::uint32_t>(part.size())};
}

std::string_view IniDocument::View(TextRef ref) const {
    if ((ref.at & kWrittenBit) != 0) {
        return written_[ref.at & ~kWrittenBit];
    }
    return std::string_view(*text_).substr(ref.at, ref.size);
}

void IniDocument::WriteText(std::string_view section, std::string_view key,
                            std::string_view value) {
    if (!section.empty() && !key.empty()) {
        std::size_t target = FindSection(WithoutLineBreaks(section));
        if (target == kNone) {
            const std::string_view name = View(Keep(section));
            target = sections_.size();
            if (IsLookupName(name)) {
                firstSection_.try_emplace(name, target);
            }
            sections_.push_back({name, entries_.size(), 0});
        }
        const std::size_t found = FindKey(target, WithoutLineBreaks(key));
        if (found != kNone) {
            entries_[found].value = Keep(value);
        } else {
            IniSection& s = sections_[target];
            const auto at = static_cast<std::ptrdiff_t>(s.firstEntry + s.entryCount);
            entries_.insert(entries_.begin() + at, IniEntry{Keep(key), Keep(value)});
            ++s.entryCount;
            for (std::size_t later = target + 1; later < sections_.size(); ++later) {
                ++sections_[later].firstEntry;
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
    lastFound_ = kNone;
    sections_.clear();
    entries_.clear();
    firstSection_.clear();
    written_.clear();
    text_ = std::make_unique<const std::string>();
}

std::string IniDocument::BuildLines() const {
    std::string lines;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const IniSection& s = sections_[i];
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
            const std::string_view key = View(entries_[e].key);
            lines += key;
            if (!IsComment(key)) {
                lines += '=';
                lines += View(entries_[e].value);
            }
            lines += kCrLf;
        }
        if (i + 1 < sections_.size() && !commentNamed) {
            lines += kCrLf;
        }
    }
    return lines;
}

void IniDocument::Store() {
    std::string lines = BuildLines();
    CreateDirectoryPart(path_);
    std::string bytes = EncodeText(lines, encoding_);
    // The document as the file will read is built before the store, so that
    // nothing after a successful store can fail: UTF-16 cannot carry bytes
    // that are not UTF-8, and the file holds U+FFFD in their place.
    IniDocument stored(path_);
    const bool utf16 =
        encoding_ == TextEncoding::Utf16LittleEndian || encoding_ == TextEncoding::Utf16BigEndian;
    stored.Parse(utf16 ? DecodeText(bytes).utf8 : std::move(lines));
    StoreFileAtomically(path_, bytes);
    // Swaps, unlike moves of a deque, allocate nothing.
    text_.swap(stored.text_);
    written_.swap(stored.written_);
    sections_.swap(stored.sections_);
    entries_.swap(stored.entries_);
    firstSection_.swap(stored.firstSection_);
    lastFound_ = kNone;
}
