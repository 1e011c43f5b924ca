#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
class IniDocument {
  public:
    class StoreOnce;

    // Loads the file at path, or starts empty when there is no file there (a
    // folder does not count). Raises "Unable to open file ..." when it exists
    // but cannot be read. The path is kept as given for every store.
    static IniDocument Open(std::string path);

    IniDocument(IniDocument&&) = default;
    IniDocument& operator=(IniDocument&&) = default;
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    bool HasSection(std::string_view section) const;
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultText) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    bool ReadFlag(std::string_view section, std::string_view key, bool defaultValue) const;

    // Each write changes the document and stores the whole file. CR and LF in
    // a name or value are stored as blanks, so a write never adds lines. A
    // store that fails leaves the change in memory and the file as it was.
    void WriteText(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void Flush();
    void Close();

    TextEncoding Encoding() const { return encoding_; }

  private:
    // Where a key or a value lies: a range of the file's text, or, with the
    // top bit of at set, the whole of one written string. Sixteen bytes an
    // entry keep a large story's index small.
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
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit IniDocument(std::string path);
    void Parse(std::string text);
    void AddLine(std::string_view line);
    std::size_t FindSection(std::string_view name) const;
    std::size_t FindKey(std::size_t section, std::string_view key) const;
    TextRef Keep(std::string_view text);
    TextRef InText(std::string_view part) const;
    std::string_view View(TextRef ref) const;
    std::string BuildLines() const;
    void StoreUnlessHeld();
    void Store();

    std::string path_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool storesHeld_ = false;
    bool storeDue_ = false;
    // Section names and the index point into text_ or written_, whose bytes
    // stay in place when the document is moved.
    std::unique_ptr<const std::string> text_;
    std::deque<std::string> written_;
    std::vector<IniSection> sections_;
    std::vector<IniEntry> entries_;
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> firstSection_;
    mutable std::string lastFoundName_;
    mutable std::size_t lastFound_ = kNone;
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
