/*
 * Checks how LoadStory, ReadDialog, ReadDialogInto and ReadStoryOnceAndClose turn a game.ini into
 * a DialogTable of TdialogClass records. Load writes the story into a fresh folder in the chosen
 * encoding and makes that folder the working directory, where LoadStory looks. Dialogs come from
 * the sections dialog0, dialog1 and onward, and the table ends at the first number whose section
 * is missing or has no entries. kDialogKeys lists every key with a pointer to the text, integer or
 * flag member it fills.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "story/dialog_keys.h"
#include "story/ini_document.h"
#include "story/story_loader.h"
#include "story/text_encoding.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// value_or gives an empty table, so a failed load shows up both as the failed expectation and as a
// wrong table length.
DialogTable Load(const std::string& story, TextEncoding encoding = TextEncoding::Utf8) {
    TempFolder folder;
    folder.Write("game.ini", EncodeText(story, encoding));
    folder.WorkIn();
    std::optional<DialogTable> dialogs = LoadStory();
    EXPECT_TRUE(dialogs.has_value());
    return dialogs.value_or(DialogTable{});
}

// Directions read as decimal numbers or, after '$', as hexadecimal, so $2 is 2; negative numbers
// and the int32 maximum also read. Quotes around an answer are removed, but the blank inside them
// stays. prevMusicStop=1 turns the flag on.
TEST(StoryLoaderTest, ReadsEveryKeyOfADialog) {
    const DialogTable dialogs = Load(
        "; a story\n"
        "[dialog0]\n"
        "message=Welcome, \xD0\xBF\xD1\x83\xD1\x82\xD0\xBD\xD0\xB8\xD0\xBA\n"
        "firstAnswer=1. Go\nfirstDirection=1\n"
        "secondAnswer=2. Stay\nsecondDirection=$2\n"
        "thirdAnswer=3. Wait\nthirdDirection=-1\n"
        "fourthAnswer=\"4. Quoted \"\nfourthDirection=2147483647\n"
        "image=room.png\nmusic=theme.ogg\nvideo=intro file.mp4\nprevMusicStop=1\n"
        "[dialog1]\nmessage=second\n"
        "[dialog2]\nmessage=third\n");
    ASSERT_EQ(dialogs.size(), 3U);
    const TdialogClass& d = dialogs[0];
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.message, "Welcome, \xD0\xBF\xD1\x83\xD1\x82\xD0\xBD\xD0\xB8\xD0\xBA");
    EXPECT_EQ(d.firstAnswer, "1. Go");
    EXPECT_EQ(d.secondAnswer, "2. Stay");
    EXPECT_EQ(d.thirdAnswer, "3. Wait");
    EXPECT_EQ(d.fourthAnswer, "4. Quoted ");
    EXPECT_EQ(d.firstDirection, 1);
    EXPECT_EQ(d.secondDirection, 2);
    EXPECT_EQ(d.thirdDirection, -1);
    EXPECT_EQ(d.fourthDirection, 2147483647);
    EXPECT_EQ(d.image, "room.png");
    EXPECT_EQ(d.music, "theme.ogg");
    EXPECT_EQ(d.video, "intro file.mp4");
    EXPECT_TRUE(d.prevMusicStop);
    EXPECT_EQ(dialogs[2].id, 2);
    EXPECT_EQ(dialogs[2].message, "third");
}

// A direction that is not a whole number, such as 1.5 or abc, gives 0, and prevMusicStop=true
// leaves the flag off.
TEST(StoryLoaderTest, MissingKeysTakeTheirDefaults) {
    const DialogTable dialogs = Load(
        "[dialog0]\nmessage=only this\nfirstAnswer=text but no direction\n"
        "secondDirection=1.5\nthirdDirection=abc\nprevMusicStop=true\n");
    ASSERT_EQ(dialogs.size(), 1U);
    const TdialogClass& d = dialogs[0];
    EXPECT_EQ(d.message, "only this");
    EXPECT_EQ(d.firstAnswer, "text but no direction");
    EXPECT_EQ(d.firstDirection, 0);
    EXPECT_EQ(d.secondDirection, 0);
    EXPECT_EQ(d.thirdDirection, 0);
    EXPECT_EQ(d.secondAnswer, "");
    EXPECT_EQ(d.image, "");
    EXPECT_EQ(d.music, "");
    EXPECT_EQ(d.video, "");
    EXPECT_FALSE(d.prevMusicStop);
}

// ReadDialogInto reuses one record for dialogs 0, 1, the missing 7 and then 0 again. After each
// call every key must equal a fresh ReadDialog, so no value of an earlier dialog lingers.
TEST(StoryLoaderTest, ReadingIntoAUsedRecordLeavesNothingOfTheDialogBefore) {
    const IniDocument story = IniDocument::FromBytes(
        "game.ini",
        "[dialog0]\nmessage=a message long enough to need memory of its own\n"
        "firstAnswer=1. Go\nfirstDirection=1\nsecondAnswer=2. Stay\nsecondDirection=2\n"
        "thirdAnswer=3\nthirdDirection=1\nfourthAnswer=4\nfourthDirection=2\n"
        "image=room.png\nmusic=theme.ogg\nvideo=intro.mp4\nprevMusicStop=1\n"
        "[dialog1]\nmessage=short\n");
    TdialogClass record;
    for (const std::int32_t number : {0, 1, 7, 0}) {
        SCOPED_TRACE(number);
        ReadDialogInto(story, number, record);
        const TdialogClass fresh = ReadDialog(story, number);
        EXPECT_EQ(record.id, fresh.id);
        // The member compared is taken from text if it is set, else from integer, else from flag.
        for (const DialogKey& key : kDialogKeys) {
            SCOPED_TRACE(key.name);
            if (key.text != nullptr) {
                EXPECT_EQ(record.*key.text, fresh.*key.text);
            } else if (key.integer != nullptr) {
                EXPECT_EQ(record.*key.integer, fresh.*key.integer);
            } else {
                EXPECT_EQ(record.*key.flag, fresh.*key.flag);
            }
        }
    }
}

// story is the game.ini text, and dialogs is the expected table length.
struct CountCase {
    const char* name;
    std::string story;
    std::size_t dialogs;
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name << ": " << Quoted(c.story) << " gives " << c.dialogs << " dialogs";
}

class DialogCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(DialogCountTest, StopsAtTheFirstMissingDialog) {
    const CountCase& c = GetParam();
    EXPECT_EQ(Load(c.story).size(), c.dialogs) << c.name;
}

// Section names match without regard to letter case but otherwise exactly, so leading zeros,
// blanks inside the brackets or a note after the header make another name. A section with only a
// comment, or with nothing, ends the table, while a bare line counts as an entry. Of two dialog0
// sections only the first is read, so an empty first one gives no dialogs.
INSTANTIATE_TEST_SUITE_P(
    Stories, DialogCountTest,
    testing::Values(CountCase{"gap", "[dialog0]\nm=1\n[dialog1]\nm=1\n[dialog3]\nm=1\n", 2},
                    CountCase{"comment-only section",
                              "[dialog0]\nm=1\n[dialog1]\n; later\n[dialog2]\nm=1\n", 1},
                    CountCase{"empty section", "[dialog0]\nm=1\n[dialog1]\n[dialog2]\nm=1\n", 1},
                    CountCase{"no dialog0", "[dialog1]\nmessage=x\n", 0},
                    CountCase{"empty file", "", 0},
                    CountCase{"letter case", "[Dialog0]\nm=1\n[DIALOG1]\nm=1\n", 2},
                    CountCase{"leading zeros are other names", "[dialog0]\nm=1\n[dialog01]\nm=1\n",
                              1},
                    CountCase{"blanks in the brackets", "[dialog0]\nm=1\n[ dialog1 ]\nm=1\n", 1},
                    CountCase{"header with a note", "[dialog0]\nm=1\n[dialog1] ; note\nm=1\n", 1},
                    CountCase{"bare line makes a dialog", "[dialog0]\nabc\n", 1},
                    CountCase{"first of two empty", "[dialog0]\n[dialog0]\nmessage=x\n", 0}),
    RowNamed());

// The encoding is detected from each file, so the loaded text is the same UTF-8 every time.
TEST(StoryLoaderTest, MarkedAndUtf16StoriesLoadLikeUtf8) {
    const std::string story =
        "[dialog0]\r\nmessage=\xC3\xA9t\xC3\xA9\r\n[dialog1]\r\nmessage=b\r\n";
    for (const TextEncoding encoding : {TextEncoding::Utf8WithMark, TextEncoding::Utf16LittleEndian,
                                        TextEncoding::Utf16BigEndian}) {
        const DialogTable dialogs = Load(story, encoding);
        ASSERT_EQ(dialogs.size(), 2U);
        EXPECT_EQ(dialogs[0].message, "\xC3\xA9t\xC3\xA9");
    }
}

TEST(StoryLoaderTest, LineEndingsDoNotMatter) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string e = end;
        const DialogTable dialogs =
            Load("[dialog0]" + e + "message=a" + e + "[dialog1]" + e + "m=b");
        EXPECT_EQ(dialogs.size(), 2U);
    }
}

// A story of ten megabytes, whose file, table and strings lie in memory of
// their own and whose text goes as the table fills: every record must come
// out as its lines say, whatever the order of the sections, the letter case and
// order of the keys, repeated keys, quotes and the file's encoding.
TEST(StoryLoaderTest, LargeStoryReadsEveryRecordAsWritten) {
    // There are 14000 sections, each padded to over 600 bytes, which gives roughly ten megabytes.
    constexpr int kDialogs = 14000;
    const auto padding = [](int j) { return std::string(600, static_cast<char>('a' + j % 26)); };
    const auto section = [&](int j) {
        const std::string n = std::to_string(j);
        // Every third header is upper case. Every fifth section has a note and an early
        // firstDirection, and odd sections use an upper-case, spaced, quoted MESSAGE.
        std::string lines = (j % 3 == 0 ? "[DIALOG" : "[dialog") + n + "]\r\n";
        if (j % 5 == 0) {
            lines += "; a note\r\nfirstDirection = " + std::to_string(j + 1) + "\r\n";
        }
        lines += (j % 2 == 0 ? "message=m" : "MESSAGE = \"m") + n + padding(j) +
                 (j % 2 == 0 ? "\r\n" : "\"\r\n");
        // The direction is written as $ followed by the decimal digits of n, and the loader reads
        // that as hexadecimal. For example, dialog 10 gives $10, which is 16; the check uses stoi
        // with base 16.
        lines += "fourthAnswer=4 " + n + "\r\nfourthDirection=$" + n + "\r\n";
        if (j % 7 != 0) {
            lines += "firstAnswer=1 " + n + "\r\nfirstDirection=" + std::to_string(j + 2) + "\r\n";
        }
        // This later message line never wins because the first occurrence of a key is the one
        // read. The same rule makes j+1 the firstDirection wherever a section has both.
        lines += "message=second message\r\nprevMusicStop=" + std::to_string(j % 2) + "\r\n";
        lines += "image=i" + n + ".png\r\n\r\n";
        return lines;
    };
    // The dialogs in file order but for every tenth pair, which stands the
    // other way round, and dialog 7000, which comes first; then a later copy
    // of dialog 1 that is never read.
    std::string story = section(7000);
    for (int j = 0; j < kDialogs; j += 2) {
        // For j = 10, 30, 50 and so on, the pair is written as j+1 then j.
        for (const int d : j % 20 == 10 ? std::array{j + 1, j} : std::array{j, j + 1}) {
            // Dialog 7000 is left out here because it already heads the story.
            story += d == 7000 ? std::string() : section(d);
        }
    }
    // A second [dialog1] at the end is never read, so 'never' must not appear as its message.
    story += "[dialog1]\r\nmessage=never\r\n";
    for (const TextEncoding encoding :
         {TextEncoding::Utf8WithMark, TextEncoding::Utf16LittleEndian}) {
        const DialogTable dialogs = Load(story, encoding);
        ASSERT_EQ(dialogs.size(), static_cast<std::size_t>(kDialogs));
        for (int j = 0; j < kDialogs; ++j) {
            const TdialogClass& d = dialogs[static_cast<std::size_t>(j)];
            const std::string n = std::to_string(j);
            SCOPED_TRACE("dialog " + n);
            ASSERT_EQ(d.id, j);
            ASSERT_EQ(d.message, "m" + n + padding(j));
            EXPECT_EQ(d.firstAnswer, j % 7 != 0 ? "1 " + n : "");
            // For example, j = 35 gives 36 as a multiple of 5, j = 14 gives 0 because it is a
            // multiple of 7 without an early line, and j = 1 gives 3.
            EXPECT_EQ(d.firstDirection, j % 5 == 0 ? j + 1 : j % 7 != 0 ? j + 2 : 0);
            EXPECT_EQ(d.fourthAnswer, "4 " + n);
            EXPECT_EQ(d.fourthDirection, std::stoi(n, nullptr, 16));
            EXPECT_EQ(d.secondAnswer, "");
            EXPECT_EQ(d.secondDirection, 0);
            EXPECT_EQ(d.image, "i" + n + ".png");
            // prevMusicStop is written as j % 2, so only odd dialogs have it on.
            EXPECT_EQ(d.prevMusicStop, j % 2 == 1);
        }
    }
}

// The checker reads the table once and judges each dialog by the values the
// player read: they are the values ReadText gives, and the table is LoadStory's.
TEST(StoryLoaderTest, ReadingOnceHandsEachDialogWithTheValuesReadTextGives) {
    // The story has a repeated firstDirection, a second [dialog0] later, an upper-case MESSAGE,
    // and a dialog2 holding only a comment, which ends the table at two.
    const std::string story =
        "[dialog0]\nmessage=\"quoted\"\nfirstAnswer=a\nfirstDirection=x\nfirstDirection=1\n"
        "prevMusicStop = yes\n[dialog1]\nMESSAGE=upper\n[dialog0]\nimage=late.png\n"
        "[dialog2]\n; only a comment\n";
    // Two documents are built from the same bytes: written stays whole as the ReadText reference,
    // while read is used up by the call.
    const IniDocument written = IniDocument::FromBytes("game.ini", story);
    IniDocument read = IniDocument::FromBytes("game.ini", story);
    std::vector<std::int32_t> handed;
    std::vector<std::size_t> counted;
    const DialogTable dialogs = ReadStoryOnceAndClose(
        read,
        [&](std::size_t count) {
            EXPECT_TRUE(handed.empty()) << "the length is told before the first dialog";
            counted.push_back(count);
        },
        [&](const TdialogClass& dialog, DialogValues values) {
            handed.push_back(dialog.id);
            ASSERT_EQ(values.size(), kDialogKeyCount);
            for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
                const std::string section = DialogSection(dialog.id);
                const std::string_view name = kDialogKeys[k].name;
                // Both sides use the same default, so a key missing from the section compares
                // equal, while an empty value stays distinct from a missing one.
                EXPECT_EQ(std::string(values[k].value_or("\x01")),
                          written.ReadText(section, name, "\x01"))
                    << section << " " << name;
            }
        });
    EXPECT_EQ(handed, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(counted, (std::vector<std::size_t>{StoryLength(written)}));
    // The read document holds no text afterwards.
    EXPECT_EQ(read.Text(), "");
    ASSERT_EQ(dialogs.size(), 2U);
    EXPECT_EQ(dialogs[0].message, "quoted");
    EXPECT_EQ(dialogs[1].message, "upper");
    // image appears only in the later [dialog0], which is not read.
    EXPECT_EQ(dialogs[0].image, "");
}

TEST(StoryLoaderTest, NoStoryFileGivesNoTable) {
    TempFolder folder;
    folder.WorkIn();
    EXPECT_FALSE(LoadStory().has_value());
    // A folder named game.ini in the working directory gives no table either.
    fs::create_directory("game.ini");
    EXPECT_FALSE(LoadStory().has_value()) << "a folder named game.ini is no story";
    EXPECT_STREQ(kStoryNotFound, "game.ini not found!");
}

// A game.ini in a subfolder is found only once that subfolder is the working directory.
TEST(StoryLoaderTest, StoryIsFoundInTheWorkingDirectoryOnly) {
    TempFolder folder;
    folder.Write("story/game.ini", "[dialog0]\nmessage=x\n");
    folder.WorkIn();
    EXPECT_FALSE(LoadStory().has_value());
    fs::current_path("story");
    EXPECT_EQ(LoadStory().value().size(), 1U);
}

}  // namespace
