#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "story/huge_pages.h"
#include "story/text_encoding.h"

// An INI file held whole in memory, read and written with these rules:
//
// - A line ends at CR LF, a lone CR or a lone LF; each line is trimmed of the
//   bytes 0x00 to 0x20 at both ends, and empty lines are dropped.
// - "[name]" (first byte "[", last byte "]") starts a section named by the
//   bytes between the brackets, as they stand. Several sections may share a
//   name; only the first of them is ever consulted.
// - A ";" line before any section opens the leading comment block, a section
//   named by that line which holds everything up to the first header. Other
//   lines before the first header are dropped.
// - Inside a section: a ";" line is a comment; a line with "=" is split at the
//   first "=" into a trimmed key and a trimmed value (an empty key makes it a
//   bare entry); any other line is a bare entry. "#" is an ordinary byte.
// - Names match byte for byte with only ASCII letters folded; empty names and
//   names beginning with ";" are never found. The first matching key wins.
// - A value read back loses one pair of enclosing double quotes or
//   apostrophes.
// - Every write stores the whole file at once, in the encoding it was read in,
//   and the document is then rebuilt from the stored lines; while a StoreOnce
//   scope holds the document, its writes store nothing until the scope
//   commits, once.
// One non-empty line of an INI file as the reader classifies it, with its
// physical line number (1-based; CR LF, a lone CR and a lone LF each end a
// line, counted in the decoded text, so a UTF-16 file counts its own lines).
enum class IniLineKind {
    Header,        // "[name]": starts a section
    CommentBlock,  // a ";" line before any header: opens the leading comment block
    Dropped,       // any other line before the first section: never kept
    Comment,       // a ";" line inside a section
    Key,           // a line with "=" and a key before it
    Bare,          // a line without "=", or with nothing before the "="
};

struct IniLine {
    std::size_t number = 0;
    IniLineKind kind = IniLineKind::Bare;
    std::string_view text;   // the trimmed line
    std::string_view name;   // a section's name (Header and CommentBlock)
    std::string_view key;    // Key: the trimmed key
    std::string_view value;  // Key and Bare: the trimmed value as stored
    std::size_t column = 0;  // where text starts in its physical line, in bytes
};

// Sees each line while a document is read. The views point into the
// document's text and stay valid until the document is written or closed.
class IniLineObserver {
  public:
    virtual ~IniLineObserver() = default;
    virtual void OnLine(const IniLine& line) = 0;
};

// A file's text as a document reads it, held in place while this lives: the
// file's own bytes where they are UTF-8 already (a large file's read straight
// into huge pages), else a decoded copy. Views point into it, so it is never
// copied or moved.
struct IniFileText {
    IniFileText() = default;
    IniFileText(const IniFileText&) = delete;
    IniFileText& operator=(const IniFileText&) = delete;

    TextEncoding encoding = TextEncoding::Utf8;
    HugePageBytes file;
    std::string decoded;
    std::string_view view;
};

// The text of the file at path as IniDocument::Open reads it, with the same
// refusals.
std::unique_ptr<IniFileText> ReadIniFileText(const std::string& path);
// The text that a file holding these bytes gives, with the same refusals,
// which name path.
std::unique_ptr<IniFileText> IniFileTextOf(const std::string& path, std::string bytes);

// Hands each line of text to observer as a document read from that text
// classifies it, without building the document.
void ObserveIniLines(std::string_view text, IniLineObserver& observer);

class IniDocument {
  public:
    class StoreOnce;

    // Loads the file at path, or starts empty when there is no file there (a
    // folder does not count). Raises "Unable to open file ..." when it exists
    // but cannot be read, and with "File too large" when the file or its text
    // would take 256 MiB or more, before reading or decoding it. The path is
    // kept as given for every store. An observer sees every line as the
    // reader classifies it.
    static IniDocument Open(std::string path, IniLineObserver* observer = nullptr);
    // The same for a file that a stranger's folder may plant (the save file):
    // the entry at path is read only when it is a regular file itself, opened
    // without following a link and without waiting on a pipe or a device.
    // Anything else there counts as no file, and a store then replaces the
    // entry itself, never what it points to.
    static IniDocument OpenRegularFile(std::string path);

    // The document a file at path holding these bytes gives, read from memory
    // by the same rules (and with the same size limit) as Open; path is kept
    // for the stores and messages only.
    static IniDocument FromBytes(std::string path, std::string bytes,
                                 IniLineObserver* observer = nullptr);
    // The same for bytes that the caller keeps, unchanged, for as long as the
    // document lives: UTF-8 text is read where it stands instead of being
    // copied.
    static IniDocument FromBytesInPlace(std::string path, std::string_view bytes,
                                        IniLineObserver* observer = nullptr);

    // A document read from a file's text that the caller keeps for as long as
    // the document lives: the views it gives point into that text and stay
    // valid while the text does, after Close too. Its stores go to path.
    static IniDocument OverText(std::string path, const IniFileText& text,
                                IniLineObserver* observer = nullptr);
    // The same over a text that another reader reads at the same time: as
    // its reading goes, the document gives the text's pages behind it back to
    // the system, as a document that holds its own text does, but never past
    // the place readTo holds, before which the other reader is done with it.
    // The views it gives then stay valid only until the next section is read.
    static IniDocument OverTextReadAlong(std::string path, IniFileText& text,
                                         const std::atomic<std::size_t>& readTo);

    ~IniDocument();
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    bool HasSection(std::string_view section) const;
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultText) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    bool ReadFlag(std::string_view section, std::string_view key, bool defaultValue) const;
    // What ReadText gives for each of keys, read together with one lookup of
    // the section and one pass over its entries: values[k] is nothing where
    // keys[k] is absent. The views stay valid until the next write or Close.
    void ReadFirstValues(std::string_view section, std::span<const std::string_view> keys,
                         std::span<std::optional<std::string_view>> values) const;

    // Each write changes the document and stores the whole file. CR and LF in
    // a name or value are stored as blanks, so a write never adds lines.
    void WriteText(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void Flush();
    void Close();

    // The run of sections nameOf(0), nameOf(1), ... that HasSection finds,
    // ending before the first it does not find or after limit of them.
    using SectionName = std::function<std::string(std::size_t)>;
    std::size_t PresentRunLength(const SectionName& nameOf, std::size_t limit) const;

    // Reads the sections of that run in order, each as ReadFirstValues reads
    // it, hands its values to take(i, values) and closes the document;
    // counted(length) hears the run's length before the first section is
    // read. Each section is found once. Text behind the sections read that no
    // later one of them needs is given back to the system as the reading
    // goes, so that a large file's text and what is read from it are not held
    // in full at the same time.
    using RunCounted = std::function<void(std::size_t)>;
    using TakeValues =
        std::function<void(std::size_t, std::span<const std::optional<std::string_view>>)>;
    void ReadRunOnceAndClose(const SectionName& nameOf, std::size_t limit,
                             std::span<const std::string_view> keys, const RunCounted& counted,
                             const TakeValues& take);

    TextEncoding Encoding() const;

    // The decoded text the document was read from, into which the views an
    // observer saw point; empty after Close.
    std::string_view Text() const;

  private:
    struct Index;

    explicit IniDocument(std::string path);
    void StoreUnlessHeld();
    void Store();

    std::string path_;
    std::unique_ptr<Index> index_;
    bool storesHeld_ = false;
    bool storeDue_ = false;
};

// Holds back the stores of a document's writes and Flush while it lives, so
// that several changes reach the file together: Commit stores the document
// once, atomically, if any of them ran. Leaving the scope without Commit
// stores nothing; the changes stay in memory.
class IniDocument::StoreOnce {
  public:
    explicit StoreOnce(IniDocument& document);
    ~StoreOnce();
    StoreOnce(const StoreOnce&) = delete;
    StoreOnce& operator=(const StoreOnce&) = delete;

    void Commit();

  private:
    IniDocument& document_;
};

// The bytes of the file at path as Open reads them, with the same refusals
// ("Unable to open file ...", also for a file over the size limit).
std::string ReadIniFileBytes(const std::string& path);

// The size from which a file or its text is refused as too large.
// Four times the largest story of the benchmarks (100,000 dialogs, 62 MB):
// no story comes near it, and loading one of that size takes about 0.7 GB and
// a few seconds. Past it a stranger's file only costs the reader memory.
inline constexpr std::size_t kIniSizeLimit = std::size_t{256} << 20;

// Whether two names match as the reader matches them: byte for byte with only
// the ASCII letters folded.
bool IniNamesMatch(std::string_view a, std::string_view b);

// A value as reading gives it back: without one pair of enclosing double
// quotes or apostrophes.
std::string_view UnquotedIniValue(std::string_view value);

// A value read back (the empty text for an absent key) as ReadInteger and
// ReadFlag give it.
std::int32_t IniIntegerValue(std::string_view text, std::int32_t defaultValue);
bool IniFlagValue(std::string_view text, bool defaultValue);
