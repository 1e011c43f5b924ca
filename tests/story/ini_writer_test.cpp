/*
 * Checks what IniDocument writes back to disk. Lines end in CR LF and entries are written as
 * key=value without blanks around the '='. Each section after the first is preceded by an empty
 * line, and the file's encoding, mark and permissions are kept. Each test writes a file with
 * TempFolder, opens it, writes or flushes, and compares the raw bytes. Outside an
 * IniDocument::StoreOnce scope every write stores at once, so most tests read the file right after
 * a Write call. Inside the scope nothing reaches disk until Commit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "story/ini_document.h"
#include "story/text_encoding.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Three writes then Flush. The first-save, shape, StoreOnce and save-twice tests all compare
// against the same three lines this gives.
void WriteSave(IniDocument& document) {
    document.WriteInteger("save", "currentDialog", 3);
    document.WriteText("save", "lastImage", "a.png");
    document.WriteText("save", "lastMusic", "b.mp3");
    document.Flush();
}

// A new file is created without a mark and with CR LF line ends.
TEST(IniWriterTest, FirstSaveCreatesTheFileWithoutMark) {
    TempFolder folder;
    IniDocument document = IniDocument::Open((folder.Path() / "save.ini").string());
    WriteSave(document);
    EXPECT_EQ(folder.Read("save.ini"),
              "[save]\r\ncurrentDialog=3\r\nlastImage=a.png\r\nlastMusic=b.mp3\r\n");
}

// The leading comment, the blank line, the other section and the letter case of [SAVE] and
// CurrentDialog all stay. 'x = 1' loses its blanks, the bare line 'junk' is written as '=junk',
// and new keys go after the last line of the section.
TEST(IniWriterTest, SaveIntoAnExistingFileKeepsItsShape) {
    TempFolder folder;
    folder.Write("save.ini", "; my saves\n[other]\nx = 1\n\n[SAVE]\nCurrentDialog = 1\njunk\n");
    IniDocument document = IniDocument::Open((folder.Path() / "save.ini").string());
    WriteSave(document);
    EXPECT_EQ(folder.Read("save.ini"),
              "; my saves\r\n[other]\r\nx=1\r\n\r\n[SAVE]\r\nCurrentDialog=3\r\n=junk\r\n"
              "lastImage=a.png\r\nlastMusic=b.mp3\r\n");
}

// before holds the file's bytes as written; after holds its bytes once it has been opened and
// flushed with no change.
struct StoreCase {
    const char* name;
    std::string before;
    std::string after;  // the file after one Flush
};

void PrintTo(const StoreCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.before) << " is stored as " << Quoted(c.after);
}

class FlushTest : public testing::TestWithParam<StoreCase> {};

// Opening and flushing with no write shows the form the writer gives each kind of line.
TEST_P(FlushTest, WritesTheDocumentBack) {
    const StoreCase& c = GetParam();
    TempFolder folder;
    folder.Write("doc.ini", c.before);
    IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
    document.Flush();
    EXPECT_EQ(folder.Read("doc.ini"), c.after) << c.name;
}

// A file of blank lines only stores as empty, yet a lone mark is kept, and a lone CR counts as a
// line end. Each section after the first gets an empty line before it. Keys above the first header
// are dropped unless a comment starts that block. A header whose name starts with ';' is written
// without brackets, and duplicate sections and keys all stay.
INSTANTIATE_TEST_SUITE_P(
    Lines, FlushTest,
    testing::Values(
        StoreCase{"empty document", "", ""}, StoreCase{"blank lines only", "\n\n  \n", ""},
        StoreCase{"only a mark", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        StoreCase{"lone LF and CR become CR LF", "[a]\nk=v\rj=w", "[a]\r\nk=v\r\nj=w\r\n"},
        StoreCase{"empty line between sections", "[a]\nk=v\n[b]\n[c]\nx",
                  "[a]\r\nk=v\r\n\r\n[b]\r\n\r\n[c]\r\n=x\r\n"},
        StoreCase{"keys above the first header are lost", "k=v\n[a]\nx=1", "[a]\r\nx=1\r\n"},
        StoreCase{"leading comment block keeps its lines", "; c\nk=v\n[a]\nx=1",
                  "; c\r\nk=v\r\n[a]\r\nx=1\r\n"},
        StoreCase{"comment-named section without brackets", "[a]\nk=v\n[;x]\ny=1",
                  "[a]\r\nk=v\r\n\r\n;x\r\ny=1\r\n"},
        StoreCase{"comments and bare entries", "[a]\n ; note \n= v \nbare\n",
                  "[a]\r\n; note\r\n=v\r\n=bare\r\n"},
        StoreCase{"duplicate sections and keys stay", "[a]\nk=1\nk=2\n[A]\nk=3",
                  "[a]\r\nk=1\r\nk=2\r\n\r\n[A]\r\nk=3\r\n"}),
    RowNamed());

// The bracketless ';x' that the first Flush writes reads back as a comment line. The second Flush
// therefore puts no empty line before it, and y=1 now belongs to section a.
TEST(IniWriterTest, CommentNamedSectionReadsBackAsAComment) {
    TempFolder folder;
    folder.Write("doc.ini", "[a]\nk=v\n[;x]\ny=1\n");
    IniDocument::Open((folder.Path() / "doc.ini").string()).Flush();
    IniDocument::Open((folder.Path() / "doc.ini").string()).Flush();
    EXPECT_EQ(folder.Read("doc.ini"), "[a]\r\nk=v\r\n;x\r\ny=1\r\n");
    EXPECT_EQ(IniDocument::Open((folder.Path() / "doc.ini").string()).ReadText("a", "y", "none"),
              "1");
}

// WriteText stores the value with its blanks, while ReadText trims them and takes off the
// surrounding quotes.
TEST(IniWriterTest, ValuesAreStoredAsPassedAndReadBackTrimmed) {
    TempFolder folder;
    IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
    document.WriteText("s", "k", "  padded  ");
    EXPECT_EQ(folder.Read("doc.ini"), "[s]\r\nk=  padded  \r\n");
    EXPECT_EQ(document.ReadText("s", "k", ""), "padded");
    document.WriteText("s", "q", "\"x\"");
    EXPECT_EQ(document.ReadText("s", "q", ""), "x");
}

// Section and key match without regard to letter case, and a rewrite keeps the spelling already in
// the file. Reading 0 rather than the default 9 shows that the lower-case key was found.
TEST(IniWriterTest, ExistingKeyKeepsItsLetterCase) {
    TempFolder folder;
    folder.Write("doc.ini", "[SAVE]\nCURRENTDIALOG=1\n");
    IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
    document.WriteInteger("save", "currentDialog", -42);
    EXPECT_EQ(folder.Read("doc.ini"), "[SAVE]\r\nCURRENTDIALOG=-42\r\n");
    document.WriteInteger("save", "currentDialog", 0);
    EXPECT_EQ(document.ReadInteger("save", "currentdialog", 9), 0);
}

// z joins section a after x, before the empty line that leads into [b]. The unknown section c is
// added at the end with its own empty line before it.
TEST(IniWriterTest, NewKeyGoesToTheEndOfItsSection) {
    TempFolder folder;
    folder.Write("doc.ini", "[a]\nx=1\n[b]\ny=2\n");
    IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
    document.WriteText("a", "z", "3");
    document.WriteText("c", "w", "4");
    EXPECT_EQ(folder.Read("doc.ini"), "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n\r\n[c]\r\nw=4\r\n");
    EXPECT_EQ(document.ReadText("b", "y", ""), "2");
}

// A write with an empty section or key still stores, so the file is created, yet it adds no line
// and the file stays empty.
TEST(IniWriterTest, EmptySectionOrKeyStillStores) {
    TempFolder folder;
    IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
    document.WriteText("", "k", "v");
    EXPECT_TRUE(fs::exists(folder.Path() / "doc.ini"));
    document.WriteText("s", "", "v");
    EXPECT_EQ(folder.Read("doc.ini"), "");
}

// Each CR and LF inside a name or value becomes one blank, so CR LF gives two blanks. The value
// therefore cannot open an [evil] section of its own.
TEST(IniWriterTest, LineBreaksInNamesAndValuesBecomeBlanks) {
    TempFolder folder;
    IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
    document.WriteText("save", "lastImage", "a.png\r\n[evil]\nk=v");
    document.WriteText("sa\nve", "k\rx", "1");
    EXPECT_EQ(folder.Read("doc.ini"),
              "[save]\r\nlastImage=a.png  [evil] k=v\r\n\r\n[sa ve]\r\nk x=1\r\n");
    EXPECT_FALSE(document.HasSection("evil"));
}

TEST(IniWriterTest, EncodingAndMarkAreWrittenBack) {
    struct EncodingCase {
        TextEncoding encoding;
        std::string expectedStart;
    };
    // The expected starts are each encoding's mark followed by '[' and 's'. The explicit length of
    // 6 keeps the zero bytes in the std::string.
    const std::string utf8 = "[s]\r\nk=\xD0\xB8\r\n";
    for (const EncodingCase& c :
         {EncodingCase{TextEncoding::Utf8WithMark, "\xEF\xBB\xBF[s]"},
          EncodingCase{TextEncoding::Utf16LittleEndian, std::string("\xFF\xFE[\0s\0", 6)},
          EncodingCase{TextEncoding::Utf16BigEndian, std::string("\xFE\xFF\0[\0s", 6)}}) {
        TempFolder folder;
        folder.Write("doc.ini", EncodeText(utf8, c.encoding));
        IniDocument document = IniDocument::Open((folder.Path() / "doc.ini").string());
        EXPECT_EQ(document.Encoding(), c.encoding);
        document.WriteText("s", "n", "1");
        const std::string stored = folder.Read("doc.ini");
        EXPECT_EQ(stored.substr(0, c.expectedStart.size()), c.expectedStart);
        EXPECT_EQ(stored, EncodeText(utf8 + "n=1\r\n", c.encoding));
        // Reopening shows that the stored bytes decode back and are detected as the same encoding.
        const IniDocument reread = IniDocument::Open((folder.Path() / "doc.ini").string());
        EXPECT_EQ(reread.ReadText("s", "k", ""), "\xD0\xB8");
        EXPECT_EQ(reread.Encoding(), c.encoding);
    }
}

// The folders a and b do not exist yet; the store makes them before it writes the file.
TEST(IniWriterTest, MissingParentFoldersAreCreated) {
    TempFolder folder;
    const fs::path path = folder.Path() / "a" / "b" / "save.ini";
    IniDocument document = IniDocument::Open(path.string());
    document.WriteText("s", "k", "v");
    EXPECT_EQ(folder.Read("a/b/save.ini"), "[s]\r\nk=v\r\n");
}

// Sets the umask while it lives.
class Umask {
  public:
    // umask returns the previous mask, which the destructor puts back, so a mask never outlives
    // its loop turn.
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    ~Umask() { umask(previous_); }

  private:
    mode_t previous_;
};

// The store puts a new file in place, yet its mode must equal the old file's under each umask.
// This includes group and others write bits that a 077 mask would clear on a newly created file.
TEST(IniWriterTest, StoreKeepsThePermissionsOfTheOldFileWhateverTheUmask) {
    const fs::perms rw_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms rw_rw_rw = fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read | fs::perms::group_write |
                               fs::perms::others_read | fs::perms::others_write;
    for (const fs::perms old : {rw_r, rw_rw_rw}) {
        for (const mode_t mask : {022, 077, 0}) {
            TempFolder folder;
            const fs::path path = folder.Write("save.ini", "[s]\nk=1\n");
            fs::permissions(path, old);
            // The mask is set after the file was written, so only the store's own file creation
            // sees it.
            const Umask umask(mask);
            IniDocument document = IniDocument::Open(path.string());
            document.WriteText("s", "k", "2");
            EXPECT_EQ(fs::status(path).permissions(), old) << "umask " << mask;
        }
    }
}

// With no old file, the mode follows the umask: 027 clears group write and every bit for others,
// leaving owner read-write and group read.
TEST(IniWriterTest, FirstStoreTakesThePermissionsTheUmaskLeaves) {
    TempFolder folder;
    const Umask umask(027);
    IniDocument document = IniDocument::Open((folder.Path() / "save.ini").string());
    document.WriteText("s", "k", "1");
    EXPECT_EQ(fs::status(folder.Path() / "save.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Inside the scope, WriteSave's writes and even its Flush leave the old bytes on disk, while reads
// already see the new values. Commit then stores everything at once.
TEST(IniWriterTest, StoreOnceStoresNothingUntilItCommitsAndThenAllAtOnce) {
    TempFolder folder;
    const std::string old = "[save]\r\ncurrentDialog=1\r\n";
    folder.Write("save.ini", old);
    IniDocument document = IniDocument::Open((folder.Path() / "save.ini").string());
    {
        IniDocument::StoreOnce store(document);
        WriteSave(document);
        EXPECT_EQ(folder.Read("save.ini"), old);
        EXPECT_EQ(document.ReadText("save", "lastMusic", ""), "b.mp3");
        store.Commit();
        EXPECT_EQ(folder.Read("save.ini"),
                  "[save]\r\ncurrentDialog=3\r\nlastImage=a.png\r\nlastMusic=b.mp3\r\n");
    }
    // Without the scope every write stores again.
    document.WriteText("save", "lastMusic", "c.mp3");
    EXPECT_EQ(folder.Read("save.ini"),
              "[save]\r\ncurrentDialog=3\r\nlastImage=a.png\r\nlastMusic=c.mp3\r\n");
}

// Leaving the scope without Commit drops only the store, not the change. A Commit with nothing
// written creates no file.
TEST(IniWriterTest, StoreOnceWithoutCommitOrWithoutWritesStoresNothing) {
    TempFolder folder;
    const fs::path path = folder.Path() / "save.ini";
    IniDocument document = IniDocument::Open(path.string());
    {
        IniDocument::StoreOnce store(document);
        document.WriteText("save", "k", "v");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(document.ReadText("save", "k", ""), "v") << "the change stays in memory";
    {
        IniDocument::StoreOnce store(document);
        store.Commit();
    }
    EXPECT_FALSE(fs::exists(path));
}

// The second round finds [save] and updates its keys instead of adding a second section.
TEST(IniWriterTest, SaveTwiceKeepsOneSection) {
    TempFolder folder;
    const std::string path = (folder.Path() / "save.ini").string();
    for (int round = 0; round < 2; ++round) {
        IniDocument document = IniDocument::Open(path);
        WriteSave(document);
        document.Close();
    }
    EXPECT_EQ(folder.Read("save.ini"),
              "[save]\r\ncurrentDialog=3\r\nlastImage=a.png\r\nlastMusic=b.mp3\r\n");
}

// ReadText right after the write already gives what a reread of the file gives, not the bytes that
// were passed in.
TEST(IniWriterTest, Utf16DocumentReadsInvalidBytesAsItsFileHoldsThem) {
    TempFolder folder;
    folder.Write("save.ini", EncodeText("[save]\r\n", TextEncoding::Utf16LittleEndian));
    const std::string path = (folder.Path() / "save.ini").string();
    IniDocument document = IniDocument::Open(path);
    document.WriteText("save", "lastImage", "a\xFF.png");
    EXPECT_EQ(document.ReadText("save", "lastImage", ""), "a\xEF\xBF\xBD.png");
    EXPECT_EQ(IniDocument::Open(path).ReadText("save", "lastImage", ""), "a\xEF\xBF\xBD.png");
}

}  // namespace
