/*
 * Tests IniDocument on files written to a temporary folder: text lookups over a table of INI
 * snippets, section presence, writes, integers and flags, UTF-16 and invalid UTF-8 input, and
 * reading bytes in place. Several tests require that a document read with an IniLineObserver
 * answers and writes exactly as one read without, and that ObserveIniLines over a document's Text
 * reports the same lines its reading did. Lookups are also made in orders that test the index's
 * guess of the section after the one found last.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "story/ini_document.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

// Writes the bytes as doc.ini in the folder and opens that file, passing the observer, if any, on
// to Open.
IniDocument OpenText(const TempFolder& folder, const std::string& bytes,
                     IniLineObserver* observer = nullptr) {
    return IniDocument::Open(folder.Write("doc.ini", bytes).string(), observer);
}

// An observer that only counts the lines it sees: a document read with an
// observer keeps what the reading classified and must answer from it exactly
// as a document read without one.
class LineCounter : public IniLineObserver {
  public:
    // The count is kept across every document read with the same counter, so it is never reset
    // between readings.
    void OnLine(const IniLine&) override { ++lines_; }
    std::size_t Lines() const { return lines_; }

  private:
    std::size_t lines_ = 0;
};

// One lookup: the file's bytes, the section and key asked for, and the text ReadText must return.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;  // "<default>" when the lookup finds nothing
};

// Gives gtest a readable form of the row for failure messages, with each string quoted.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name << ": [" << Quoted(c.section) << "] " << Quoted(c.key) << " in "
         << Quoted(c.file) << " reads " << Quoted(c.expected);
}

class ReadTextTest : public testing::TestWithParam<ReadCase> {};

// Each row is read twice, once with no observer and once with the counter, so both readings must
// give the same answers.
TEST_P(ReadTextTest, FindsTheFirstMatchAndUnquotes) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    LineCounter counter;
    for (IniLineObserver* observer :
         {static_cast<IniLineObserver*>(nullptr), static_cast<IniLineObserver*>(&counter)}) {
        const char* reading = observer == nullptr ? "" : ", read with an observer";
        const IniDocument document = OpenText(folder, c.file, observer);
        EXPECT_EQ(document.ReadText(c.section, c.key, "<default>"), c.expected)
            << c.name << reading << "\nfile: " << c.file;
        // Read together with other keys, and twice, the key reads the same.
        const std::array<std::string_view, 4> keys = {"j", c.key, "k", c.key};
        // One slot per key; an empty slot is compared as "<default>", the same text ReadText
        // returns when it finds nothing.
        std::array<std::optional<std::string_view>, keys.size()> values;
        document.ReadFirstValues(c.section, keys, values);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // Comparing with ReadText rather than c.expected also covers "j" and "k", whose values
            // depend on the row's file.
            EXPECT_EQ(values[k].value_or("<default>"),
                      document.ReadText(c.section, keys[k], "<default>"))
                << c.name << reading << ", key " << Quoted(keys[k]) << "\nfile: " << c.file;
        }
    }
}

// Keeps every line an observer is shown, as text.
class LineRecorder : public IniLineObserver {
  public:
    // Records number, kind as an integer, column and the text, name, key and value views, so two
    // recordings match only when every field of every line does.
    void OnLine(const IniLine& line) override {
        lines_ += std::to_string(line.number) + " " + std::to_string(static_cast<int>(line.kind)) +
                  " col " + std::to_string(line.column) + " [" + std::string(line.text) + "] [" +
                  std::string(line.name) + "] [" + std::string(line.key) + "] [" +
                  std::string(line.value) + "]\n";
    }
    const std::string& Lines() const { return lines_; }

  private:
    std::string lines_;
};

// The reading observer sees lines as Open classifies them; ObserveIniLines over the decoded Text
// must report the same lines, field by field.
TEST_P(ReadTextTest, ObservingTheTextAloneShowsTheLinesAReadingShows) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    LineRecorder reading;
    const IniDocument document = OpenText(folder, c.file, &reading);
    LineRecorder alone;
    ObserveIniLines(document.Text(), alone);
    EXPECT_EQ(alone.Lines(), reading.Lines()) << c.name << "\nfile: " << c.file;
}

// Rows of note: a line without equals is bare and gives no key; only a line whose first byte after
// blanks is a semicolon is a comment, while "#" is ordinary; the first section of a name and the
// first key in it win; blanks inside brackets belong to the name; a header followed by text is no
// header, so its entries stay in the section before; one matching pair of quotes is removed; CR,
// LF and CRLF each end a line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadTextTest,
    testing::Values(
        ReadCase{"plain", "[a]\nk=v\n", "a", "k", "v"},
        ReadCase{"blanks around key and value", "[a]\n  k  =  v w \t\n", "a", "k", "v w"},
        ReadCase{"later equals stay in value", "[a]\nmessage = Hello = World", "a", "message",
                 "Hello = World"},
        ReadCase{"first of two equals near the start", "[a]\nk=a=bcdefghijklmnop", "a", "k",
                 "a=bcdefghijklmnop"},
        ReadCase{"equals as the sixteenth byte", "[a]\nfifteenbyteskey=v", "a", "fifteenbyteskey",
                 "v"},
        ReadCase{"equals past the sixteenth byte", "[a]\nsixteenbyteskey1=v", "a",
                 "sixteenbyteskey1", "v"},
        ReadCase{"long line without equals is bare", "[a]\nsixteenbyteskey1\nk=v", "a",
                 "sixteenbyteskey1", "<default>"},
        ReadCase{"semicolon inside value", "[a]\nmessage=Hello ; world", "a", "message",
                 "Hello ; world"},
        ReadCase{"hash is an ordinary byte", "[a]\n#message=x", "a", "#message", "x"},
        ReadCase{"comment line is no key", "[a]\n;k=v", "a", ";k", "<default>"},
        ReadCase{"indented comment", "[a]\n   ;k=v\nk=w", "a", "k", "w"},
        ReadCase{"first key wins", "[a]\nk=1\nK=2", "a", "k", "1"},
        ReadCase{"first section wins", "[a]\n[A]\nk=2", "a", "k", "<default>"},
        ReadCase{"later section never searched", "[a]\nx=1\n[a]\nk=2", "a", "k", "<default>"},
        ReadCase{"case folded section and key", "[DiAlOg0]\nMESSAGE=hi", "dialog0", "message",
                 "hi"},
        ReadCase{"non-ASCII letters not folded", "[\xC3\xA9t\xC3\xA9]\nk=v", "\xC3\x89T\xC3\x89",
                 "k", "<default>"},
        ReadCase{"non-ASCII exact match", "[\xC3\xA9]\n\xD0\xB8=v", "\xC3\xA9", "\xD0\xB8", "v"},
        ReadCase{"blanks belong to the name", "[ dialog0 ]\nk=v", "dialog0", "k", "<default>"},
        ReadCase{"blanks named section", "[ dialog0 ]\nk=v", " dialog0 ", "k", "v"},
        ReadCase{"blanks outside brackets", "  [dialog0]  \nk=v", "dialog0", "k", "v"},
        ReadCase{"trailing text is no header", "[a]\nk=1\n[b] ; note\nk2=2", "a", "k2", "2"},
        ReadCase{"no header after trailing text", "[b] ; note\nk=2", "b", "k", "<default>"},
        ReadCase{"bracket inside name", "[a]b]\nk=v", "a]b", "k", "v"},
        ReadCase{"empty section name never found", "[]\nk=v", "", "k", "<default>"},
        ReadCase{"comment-named section never found", "[;x]\nk=v", ";x", "k", "<default>"},
        ReadCase{"keys above first header dropped", "k=v\n[a]\n", "a", "k", "<default>"},
        ReadCase{"empty value", "[a]\nk=", "a", "k", ""},
        ReadCase{"empty key is bare", "[a]\n=v", "a", "", "<default>"},
        ReadCase{"double quotes removed", "[a]\nk=\"x\"", "a", "k", "x"},
        ReadCase{"two quotes give empty", "[a]\nk=\"\"", "a", "k", ""},
        ReadCase{"apostrophes removed", "[a]\nk='It's'", "a", "k", "It's"},
        ReadCase{"inner blanks kept", "[a]\nk=\"  x  \"", "a", "k", "  x  "},
        ReadCase{"one pair only", "[a]\nk=\"\"x\"\"", "a", "k", "\"x\""},
        ReadCase{"mismatched quotes kept", "[a]\nk=\"x'", "a", "k", "\"x'"},
        ReadCase{"open quote only kept", "[a]\nk=\"x", "a", "k", "\"x"},
        ReadCase{"single quote char kept", "[a]\nk=\"", "a", "k", "\""},
        ReadCase{"control bytes trimmed", std::string("[a]\n\x01k\x02=\x1fv\0", 11), "a", "k", "v"},
        ReadCase{"NUL inside line kept", std::string("[a]\nk=a\0b", 9), "a", "k",
                 std::string("a\0b", 3)},
        ReadCase{"CRLF endings", "[a]\r\nk=v\r\nj=w\r\n", "a", "j", "w"},
        ReadCase{"lone CR endings", "[a]\rk=v\rj=w", "a", "j", "w"},
        ReadCase{"LF CR is two line ends", "[a]\n\rk=v\n\r", "a", "k", "v"},
        ReadCase{"UTF-8 mark", "\xEF\xBB\xBF[dialog0]\nmessage=hi", "dialog0", "message", "hi"},
        ReadCase{"key lines in leading comment block never found", "; c\nk=v\n[a]", "a", "k",
                 "<default>"}),
    RowNamed());

// One presence check: the file, the section asked for, and whether HasSection must report it.
struct SectionCase {
    const char* name;
    std::string file;
    std::string section;
    bool present;
};

void PrintTo(const SectionCase& c, std::ostream* out) {
    *out << c.name << ": [" << Quoted(c.section) << "] in " << Quoted(c.file)
         << (c.present ? " is there" : " is not there");
}

class HasSectionTest : public testing::TestWithParam<SectionCase> {};

// A section counts only when its first occurrence holds an entry that is no comment: a bare line
// or one starting with equals counts, and a later section of the same name is not looked at.
TEST_P(HasSectionTest, CountsNonCommentEntriesOfTheFirstSection) {
    const SectionCase& c = GetParam();
    TempFolder folder;
    EXPECT_EQ(OpenText(folder, c.file).HasSection(c.section), c.present) << c.name;
}

// In "leading comment block" the lines above the first header belong to no section, so "; c" is
// never found as a name.
INSTANTIATE_TEST_SUITE_P(
    Sections, HasSectionTest,
    testing::Values(SectionCase{"key entry", "[a]\nk=v", "a", true},
                    SectionCase{"bare entry", "[a]\nabc", "a", true},
                    SectionCase{"bare equals entry", "[a]\n=abc", "a", true},
                    SectionCase{"no entries", "[a]\n[b]\nk=v", "a", false},
                    SectionCase{"comments only", "[a]\n;x\n; y\n[b]", "a", false},
                    SectionCase{"empty first, full second", "[a]\n[a]\nk=v", "a", false},
                    SectionCase{"case folded", "[Dialog0]\nk=v", "DIALOG0", true},
                    SectionCase{"missing", "[a]\nk=v", "b", false},
                    SectionCase{"leading comment block", "; c\nk=v", "; c", false}),
    RowNamed());

// Two copies of one file in separate folders, so each document writes its own doc.ini; only one is
// read with an observer.
TEST(IniReaderTest, DocumentReadWithAnObserverWritesLikeOneReadWithout) {
    const std::string file = "; c\nk=v\n[a]\nk=1\n;x\nbare\nj=2\n[b]\nk=3\n";
    TempFolder plainFolder;
    TempFolder observedFolder;
    LineCounter counter;
    IniDocument plain = OpenText(plainFolder, file);
    IniDocument observed = OpenText(observedFolder, file, &counter);
    // The file has nine lines, each ending in a newline, and each is reported once.
    EXPECT_EQ(counter.Lines(), 9U);
    for (IniDocument* document : {&plain, &observed}) {
        // "J" differs in case from the existing "j=2", and "added" is new to section b; the final
        // byte comparison of the files checks that both documents place each write the same way.
        document->WriteText("a", "J", "new");
        document->WriteText("b", "added", "4");
    }
    for (const auto& [section, key] :
         {std::pair{"a", "k"}, std::pair{"a", "j"}, std::pair{"b", "k"}, std::pair{"b", "added"}}) {
        EXPECT_EQ(observed.ReadText(section, key, "<default>"),
                  plain.ReadText(section, key, "<default>"))
            << "[" << section << "] " << key;
    }
    EXPECT_EQ(observedFolder.Read("doc.ini"), plainFolder.Read("doc.ini"));
}

// A missing file opens without throwing and gives an empty document that reports UTF-8.
TEST(IniReaderTest, MissingFileGivesAnEmptyDocument) {
    TempFolder folder;
    const IniDocument document = IniDocument::Open((folder.Path() / "none.ini").string());
    EXPECT_FALSE(document.HasSection("a"));
    EXPECT_EQ(document.ReadText("a", "k", "d"), "d");
    EXPECT_EQ(document.Encoding(), TextEncoding::Utf8);
}

// A directory in the file's place reads like a missing file, with no sections.
TEST(IniReaderTest, FolderIsNoFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "x.ini");
    EXPECT_FALSE(IniDocument::Open((folder.Path() / "x.ini").string()).HasSection("a"));
}

TEST(IniReaderTest, Utf16FilesReadLikeTheirUtf8Form) {
    // "[dialog0]\r\nmessage=Привет 😀" in both byte orders.
    const std::u16string text =
        u"[dialog0]\r\nmessage=\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600";
    // Each byte order is built by hand from code units after its byte-order mark; the emoji is a
    // surrogate pair, so decoding must join the pair into one four-byte UTF-8 sequence.
    for (const bool bigEndian : {false, true}) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            // The high and low bytes of each unit; big-endian writes the high byte first.
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        TempFolder folder;
        const IniDocument document = OpenText(folder, bytes);
        EXPECT_EQ(document.ReadText("dialog0", "message", ""),
                  "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80");
        EXPECT_EQ(document.Encoding(),
                  bigEndian ? TextEncoding::Utf16BigEndian : TextEncoding::Utf16LittleEndian);
    }
}

// The 17 bytes are a little-endian mark, "[a]\n" and "k=" as code units, the lone high surrogate
// 0xD800 and a single "v" byte with no partner; each bad piece decodes to U+FFFD, EF BF BD in
// UTF-8, giving the two replacement characters expected.
TEST(IniReaderTest, BrokenUtf16DoesNotCrash) {
    TempFolder folder;
    // An unpaired high surrogate and an odd last byte.
    const IniDocument document =
        OpenText(folder, std::string("\xFF\xFE[\0a\0]\0\n\0k\0=\0\x00\xD8v", 17));
    EXPECT_TRUE(document.HasSection("a"));
    EXPECT_EQ(document.ReadText("a", "k", ""), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// FromBytesInPlace must give the same text, encoding and lookups as FromBytes for each input;
// plain holds two dialog0 sections, so the first must win in both.
TEST(IniReaderTest, BytesReadInPlaceReadAsTheirCopy) {
    // Plain UTF-8, UTF-8 with its mark, and UTF-16 (decoded into a copy).
    const std::string plain = "[dialog0]\r\nmessage=\xC3\xA9t\xC3\xA9\n[dialog0]\nmessage=no";
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[a]\nk=v\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    for (const std::string& bytes : {plain, "\xEF\xBB\xBF" + plain, utf16}) {
        SCOPED_TRACE(Quoted(bytes));
        const IniDocument copy = IniDocument::FromBytes("doc.ini", bytes);
        const IniDocument inPlace = IniDocument::FromBytesInPlace("doc.ini", bytes);
        EXPECT_EQ(inPlace.Text(), copy.Text());
        EXPECT_EQ(inPlace.Encoding(), copy.Encoding());
        EXPECT_EQ(inPlace.ReadText("dialog0", "message", "-"),
                  copy.ReadText("dialog0", "message", "-"));
        EXPECT_EQ(inPlace.ReadText("a", "k", "-"), copy.ReadText("a", "k", "-"));
    }
    const IniDocument utf8 = IniDocument::FromBytesInPlace("doc.ini", plain);
    // For UTF-8 without a mark the in-place document's Text points into the caller's string, so
    // plain must outlive utf8.
    EXPECT_EQ(utf8.Text().data(), plain.data());
}

// Without a byte-order mark, bytes that are not valid UTF-8 come back as they are, not replaced.
TEST(IniReaderTest, InvalidUtf8WithoutMarkPassesUnchanged) {
    TempFolder folder;
    EXPECT_EQ(OpenText(folder, "[a]\nk=\xFF\xC0\x80").ReadText("a", "k", ""), "\xFF\xC0\x80");
}

// A lookup tries the section after the one it found last before its index;
// the first section of a name must still win whatever the order of lookups.
TEST(IniReaderTest, LookupsInAnyOrderFindTheFirstSectionOfAName) {
    // b and B are one section under case folding; c appears twice and the first is empty, so its
    // lookups give the default.
    TempFolder folder;
    IniDocument document = OpenText(folder,
                                    "[b]\nx=first b\n"
                                    "[a]\nx=a\n"
                                    "[B]\nx=second b\n"
                                    "[c]\n"
                                    "[c]\nx=second c\n"
                                    "[d]\nx=d\n");
    // Each lookup follows a different one, so the section after the one found last is often the
    // wrong guess, or a later b or c of the same name.
    const std::array<std::pair<const char*, const char*>, 8> lookups = {{{"a", "a"},
                                                                         {"b", "first b"},
                                                                         {"c", "<default>"},
                                                                         {"d", "d"},
                                                                         {"a", "a"},
                                                                         {"B", "first b"},
                                                                         {"b", "first b"},
                                                                         {"c", "<default>"}}};
    // Round 0 stores every write and reads the stored lines again; round 1
    // holds the stores, so that lookups meet written sections and entries.
    for (int round = 0; round < 2; ++round) {
        // StoreOnce is held through round 1 only; in round 0 it stays empty.
        std::optional<IniDocument::StoreOnce> held;
        if (round == 1) {
            held.emplace(document);
        }
        for (const auto& [section, expected] : lookups) {
            EXPECT_EQ(document.ReadText(section, "x", "<default>"), expected)
                << "section " << section << ", round " << round;
        }
        // The first [c] has no entries, and the second is never counted.
        EXPECT_FALSE(document.HasSection("c"));
        const std::string written = "e" + std::to_string(round);
        // Adds a new section e0 or e1 and a key y to b; the reads that follow check that the index
        // still finds d, the new section and the first b.
        document.WriteText(written, "x", written);
        document.WriteText("b", "y", written);
        EXPECT_EQ(document.ReadText("d", "x", ""), "d");
        EXPECT_EQ(document.ReadText(written, "x", ""), written);
        // "Y" in upper case must find the "y" just written, through case folding.
        const std::array<std::string_view, 2> keys = {"x", "Y"};
        std::array<std::optional<std::string_view>, 2> values;
        document.ReadFirstValues("b", keys, values);
        EXPECT_EQ(values[0], "first b");
        EXPECT_EQ(values[1], written);
    }
}

// Integers allow blanks inside quotes only before the digits, and the $ prefix. Flags read as true
// for "1", "1x" and a quoted "1", and as false for "0", "true", "True", "yes" and "-1".
TEST(IniReaderTest, IntegersAndFlagsFollowTheirTextRules) {
    TempFolder folder;
    const IniDocument document = OpenText(folder,
                                          "[a]\n"
                                          "n1=\" 12\"\n"
                                          "n2=\"12 \"\n"
                                          "n3=\n"
                                          "n4=$1F\n"
                                          "f1=1\n"
                                          "f2=1x\n"
                                          "f3=\"1\"\n"
                                          "f4=0\n"
                                          "f5=true\n"
                                          "f6=True\n"
                                          "f7=yes\n"
                                          "f8=-1\n"
                                          "f9=\n");
    EXPECT_EQ(document.ReadInteger("a", "n1", -9), 12);
    EXPECT_EQ(document.ReadInteger("a", "n2", -9), -9);
    EXPECT_EQ(document.ReadInteger("a", "n3", -9), -9);
    EXPECT_EQ(document.ReadInteger("a", "n4", -9), 31);
    EXPECT_EQ(document.ReadInteger("a", "missing", -9), -9);
    for (const char* key : {"f1", "f2", "f3"}) {
        EXPECT_TRUE(document.ReadFlag("a", key, false)) << key;
    }
    for (const char* key : {"f4", "f5", "f6", "f7", "f8"}) {
        EXPECT_FALSE(document.ReadFlag("a", key, true)) << key;
    }
    // An empty or missing value gives the flag's default rather than false.
    EXPECT_TRUE(document.ReadFlag("a", "f9", true));
    EXPECT_TRUE(document.ReadFlag("a", "missing", true));
    // An empty value is still found as text, giving "" and not the default; ReadInteger and
    // ReadFlag alone treat it as absent.
    EXPECT_EQ(document.ReadText("a", "n3", "not empty"), "");
}

}  // namespace
