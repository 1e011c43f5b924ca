/*
 * Drives IniDocument stores into failures and races, then checks what each leaves on disk: the old
 * save.ini byte for byte, no temporary file beside it, and the exact message of the exception
 * raised. Failures that need process-wide state run inside a child through MessageFromChild, so
 * the test binary keeps its limits, its signal handling and its root rights. These include a file
 * size limit, an ignored SIGXFSZ and a switch to the nobody user. Other tests place links, folders
 * and files at temporary names beside save.ini, or hold flock locks on the folder or on a
 * temporary file. They then check whether the store's clean-up runs, skips or removes them.
 * FolderContents is the shared check that no extra name remains.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process/child_process.h"
#include "story/ini_document.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The file each failing store must leave exactly as it was. Its CR LF endings and the empty
// lastMusic value would change under any rewrite by the store, so a compare catches even a store
// that rewrote the same values.
const std::string kOldSave = "[save]\r\ncurrentDialog=1\r\nlastImage=old.png\r\nlastMusic=\r\n";

// Runs action in a child process and returns the message of the exception it
// raised, or "no error".
std::string MessageFromChild(const std::function<void()>& action) {
    // The string the lambda returns comes back as outcome.report, so a caught message and "no
    // error" reach the caller the same way. An exception not derived from std::exception is not
    // caught here.
    const ChildOutcome outcome = RunInChild([&] {
        try {
            action();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    });
    // A child that dies by a signal, such as SIGXFSZ or the alarm, or that exits non-zero fails
    // this check, and its status is printed with the failure.
    EXPECT_TRUE(outcome.ExitedWithZero()) << "the child ended with " << outcome.DescribeStatus();
    return outcome.report;
}

// The names are sorted so the compare with a literal vector does not depend on directory order. A
// temporary file left by a store shows up as an extra name.
std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Without a StoreOnce, each write stores at once, so a failure is raised by the first WriteText
// already, and the later calls run only if it succeeded. valueSize sets how large the stored body
// is.
void SaveBig(const std::string& path, std::size_t valueSize) {
    IniDocument document = IniDocument::Open(path);
    document.WriteText("save", "lastImage", std::string(valueSize, 'x'));
    document.WriteInteger("save", "currentDialog", 7);
    document.Flush();
}

// setgid has to come before setuid: once the user id is no longer root, the process may no longer
// change its group id. Either call failing throws, and MessageFromChild then reports that text
// instead of the store's.
void BecomeNobody() {
    if (setgid(65534) != 0 || setuid(65534) != 0) {
        throw std::runtime_error("cannot become nobody");
    }
}

// Both sizes are tried because a short body is cut within a single write while a long one may take
// several. Both must end in the same error and the same clean folder.
TEST(IniStoreFailureTest, FileSizeLimitKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // The limit cuts a short content and a long one alike: write(2) takes the
    // first 100 bytes, then fails with EFBIG.
    for (const std::size_t valueSize : {200U, 100000U}) {
        TempFolder folder;
        const std::string path = folder.Write("save.ini", kOldSave).string();
        const std::string message = MessageFromChild([&] {
            // With SIGXFSZ ignored, going past the limit makes write fail with EFBIG instead of
            // killing the child, so the store gets the chance to raise its error and remove its
            // file.
            signal(SIGXFSZ, SIG_IGN);
            // The soft and hard limits are both 100 bytes, so nothing in the child can raise the
            // limit back.
            const rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            SaveBig(path, valueSize);
        });
        // The message is the stream's generic write error; it names neither the file nor the
        // system reason.
        EXPECT_EQ(message, "Stream write error") << "value of " << valueSize << " bytes";
        EXPECT_EQ(folder.Read("save.ini"), kOldSave);
        // Only save.ini remains, so the store removed the temporary file it had partly written.
        EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"save.ini"});
    }
}

TEST(IniStoreFailureTest, FolderAtTheTargetPathCannotBeCreated) {
    TempFolder folder;
    // A folder sits where save.ini should be, with a file inside. The store cannot put a file at
    // that name and must leave the folder and its content untouched.
    fs::create_directory(folder.Path() / "save.ini");
    folder.Write("save.ini/keep", "x");
    const std::string path = (folder.Path() / "save.ini").string();
    IniDocument document = IniDocument::Open(path);
    try {
        document.WriteInteger("save", "currentDialog", 1);
        FAIL() << "the store should fail";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 returns 0 only when the message starts with this prefix. The
        // system reason after the colon is not pinned.
        EXPECT_EQ(std::string(error.what()).rfind("Unable to create file \"" + path + "\": ", 0),
                  0U)
            << error.what();
    }
    EXPECT_EQ(folder.Read("save.ini/keep"), "x");
    // The store left no temporary file beside the folder either.
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"save.ini"});
}

// A regular file where a parent folder should be makes the creation of missing folders fail. The
// message names the first folder that could not be made, with a trailing slash.
TEST(IniStoreFailureTest, FileInTheParentPathCannotBeAFolder) {
    TempFolder folder;
    folder.Write("plain", "file");
    const std::string path = (folder.Path() / "plain" / "sub" / "save.ini").string();
    IniDocument document = IniDocument::Open(path);
    try {
        document.WriteText("save", "k", "v");
        FAIL() << "the store should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "Could not create directory \"" + (folder.Path() / "plain" / "sub").string() + "/\"");
    }
    // The change stays in memory although the store failed.
    EXPECT_EQ(document.ReadText("save", "k", ""), "v");
    // The file that stood in the way keeps its content.
    EXPECT_EQ(folder.Read("plain"), "file");
}

// Root passes the folder's permission check, so the store runs as nobody in a child, where
// creating a file next to save.ini is refused.
TEST(IniStoreFailureTest, UnwritableFolderKeepsTheOldFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the child as nobody";
    }
    TempFolder folder;
    const std::string path = folder.Write("save.ini", kOldSave).string();
    const std::string message = MessageFromChild([&] {
        BecomeNobody();
        SaveBig(path, 10);
    });
    // The message names save.ini, not the temporary name the store tried to create.
    EXPECT_EQ(message.rfind("Unable to create file \"" + path + "\": ", 0), 0U) << message;
    EXPECT_EQ(folder.Read("save.ini"), kOldSave);
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"save.ini"});
}

TEST(IniStoreFailureTest, UnreadableFileRaisesTheOpenMessage) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the child as nobody";
    }
    TempFolder folder;
    const fs::path path = folder.Write("game.ini", "[dialog0]\nmessage=hi\n");
    // The file is created by the test process as root with mode 0600, so nobody has no read right
    // and Open itself throws.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const std::string message = MessageFromChild([&] {
        BecomeNobody();
        IniDocument::Open(path.string());
    });
    // The reason after the colon is the system's text for a refused open.
    EXPECT_EQ(message, "Unable to open file \"" + path.string() + "\": Permission denied");
}

// What a story folder may ship at a temporary name beside save.ini: the store
// neither opens nor follows it, and only a regular file at a store's own
// name, a leftover of a store cut short, is taken away.
enum class Shipped { LinkOutside, DanglingLink, Folder, RegularFile };

// One row of the table: name is the printed test name, and shipped says what is placed at entry.
struct ShippedEntryCase {
    const char* name;
    std::string entry;  // the name beside save.ini
    Shipped shipped;
};

// Only the row name is printed, which keeps gtest's failure output short.
void PrintTo(const ShippedEntryCase& c, std::ostream* out) {
    *out << c.name;
}

class ShippedTemporaryEntryTest : public testing::TestWithParam<ShippedEntryCase> {};

TEST_P(ShippedTemporaryEntryTest, IsNeitherFollowedNorLeftToPileUp) {
    const ShippedEntryCase& c = GetParam();
    TempFolder story;
    TempFolder outside;
    // The link target lies in a second temp folder, so a store that followed the link would change
    // or create a file outside the story folder.
    const fs::path target = outside.Path() / "authorized_keys";
    const fs::path entry = story.Path() / c.entry;
    switch (c.shipped) {
        case Shipped::LinkOutside:
            outside.Write("authorized_keys", "ssh-ed25519 AAAA reader\n");
            // entry becomes the link and target is what it points to.
            fs::create_symlink(target, entry);
            break;
        case Shipped::DanglingLink:
            // The same link, but its target never exists, so following it would create a file in
            // the outside folder.
            fs::create_symlink(target, entry);
            break;
        case Shipped::Folder:
            story.Write(c.entry + "/inside", "kept");
            break;
        case Shipped::RegularFile:
            story.Write(c.entry, "[save]\r\ncurrentDialog=9\r\n");
            break;
    }
    // Two stores in a row, writing 1 and then 2. The first meets the shipped entry, and the second
    // shows that what the first left behind does not get in the way.
    for (const bool firstSave : {true, false}) {
        const std::string path = (story.Path() / "save.ini").string();
        IniDocument document = IniDocument::Open(path);
        document.WriteInteger("save", "currentDialog", firstSave ? 1 : 2);
        // Each store replaces save.ini as a whole. None of the shipped file's content reaches it,
        // and no link is written through.
        EXPECT_EQ(story.Read("save.ini"),
                  std::string("[save]\r\ncurrentDialog=") + (firstSave ? "1" : "2") + "\r\n");
    }
    std::vector<std::string> expected = {"save.ini"};
    switch (c.shipped) {
        case Shipped::LinkOutside:
            EXPECT_EQ(outside.Read("authorized_keys"), "ssh-ed25519 AAAA reader\n");
            EXPECT_TRUE(fs::is_symlink(entry));
            expected.push_back(c.entry);
            break;
        case Shipped::DanglingLink:
            EXPECT_FALSE(fs::exists(target));
            EXPECT_TRUE(fs::is_symlink(entry));
            expected.push_back(c.entry);
            break;
        case Shipped::Folder:
            EXPECT_EQ(story.Read(c.entry + "/inside"), "kept");
            expected.push_back(c.entry);
            break;
        case Shipped::RegularFile:
            // A regular file at the plain name save.ini.tmp is not at a store's own name, so it
            // stays with its content. At a suffixed name such as save.ini.tmp-0123abcd it counts
            // as a leftover and is removed, leaving only save.ini in expected.
            if (c.entry == "save.ini.tmp") {
                EXPECT_EQ(story.Read(c.entry), "[save]\r\ncurrentDialog=9\r\n");
                expected.push_back(c.entry);
            }
            break;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderContents(story.Path()), expected);
    // outside holds its one file only in the link case. In the dangling case it must stay empty,
    // which shows no file was created through the link.
    EXPECT_EQ(FolderContents(outside.Path()), c.shipped == Shipped::LinkOutside
                                                  ? std::vector<std::string>{"authorized_keys"}
                                                  : std::vector<std::string>{});
}

// Links and folders stay at both kinds of name; a regular file stays only at the plain name. The
// lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Entries, ShippedTemporaryEntryTest,
    testing::Values(
        ShippedEntryCase{"LinkToAFileOutside", "save.ini.tmp", Shipped::LinkOutside},
        ShippedEntryCase{"DanglingLink", "save.ini.tmp", Shipped::DanglingLink},
        ShippedEntryCase{"Folder", "save.ini.tmp", Shipped::Folder},
        ShippedEntryCase{"RegularFileAtNoStoresName", "save.ini.tmp", Shipped::RegularFile},
        ShippedEntryCase{"LinkOutsideAtAStoresOwnName", "save.ini.tmp-0123abcd",
                         Shipped::LinkOutside},
        ShippedEntryCase{"FolderAtAStoresOwnName", "save.ini.tmp-0123abcd", Shipped::Folder},
        ShippedEntryCase{"LeftoverOfAStoreCutShort", "save.ini.tmp-0123abcd",
                         Shipped::RegularFile}),
    [](const testing::TestParamInfo<ShippedEntryCase>& info) { return info.param.name; });

// Without a StoreOnce the write itself stores. The document is dropped when the function returns.
void StoreDialog(const std::string& path, int dialog) {
    IniDocument document = IniDocument::Open(path);
    document.WriteInteger("save", "currentDialog", dialog);
}

// The folder's lock only guards the clean-up: held by another process (here
// another open of the folder), a store neither waits for it nor cleans up,
// and the next store does.
TEST(IniStoreFailureTest, FolderLockedElsewhereSkipsTheCleanUpWithoutWaiting) {
    TempFolder story;
    story.Write("save.ini.tmp-0123abcd", "[save]\r\ncurrentDialog=9\r\n");
    const std::string path = (story.Path() / "save.ini").string();
    // An exclusive flock on this descriptor makes any other exclusive lock attempt on the folder
    // conflict, including the one made by the store in the child.
    const int held = open(story.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // The store runs in a child so that a store blocking on the lock is killed by the alarm after
    // 20 seconds. It then fails through the exit-status check instead of hanging the test.
    EXPECT_EQ(MessageFromChild([&path] {
                  alarm(20);  // a store that waits for the lock dies here
                  StoreDialog(path, 1);
              }),
              "no error");
    // The leftover survives because the clean-up was skipped, while the store itself succeeded.
    EXPECT_EQ(FolderContents(story.Path()),
              (std::vector<std::string>{"save.ini", "save.ini.tmp-0123abcd"}));
    close(held);
    // With the lock released, this store, run in the test process itself, does the clean-up.
    StoreDialog(path, 2);
    EXPECT_EQ(FolderContents(story.Path()), std::vector<std::string>{"save.ini"});
    EXPECT_EQ(story.Read("save.ini"), "[save]\r\ncurrentDialog=2\r\n");
}

// A store of another process is writing its temporary file (and holds a
// lock on it): the clean-up leaves that file alone.
TEST(IniStoreFailureTest, CleanUpLeavesTheFileOfAStoreStillRunning) {
    TempFolder story;
    // A half-written file at a store's own name, standing for another process still in the middle
    // of its store.
    const fs::path inFlight = story.Write("save.ini.tmp-89abcdef", "[save]\r\ncurrent");
    const std::string path = (story.Path() / "save.ini").string();
    // Read access is enough for flock, and the exclusive lock on this file marks it as in use.
    const int writer = open(inFlight.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    // The store must leave the locked file alone and still succeed.
    StoreDialog(path, 1);
    EXPECT_EQ(FolderContents(story.Path()),
              (std::vector<std::string>{"save.ini", "save.ini.tmp-89abcdef"}));
    close(writer);
    // After close the lock is gone, so the next store removes the file.
    StoreDialog(path, 2);
    EXPECT_EQ(FolderContents(story.Path()), std::vector<std::string>{"save.ini"});
}

TEST(IniStoreFailureTest, TwoStoresAtOnceShareNoTemporaryFile) {
    TempFolder folder;
    const std::string path = (folder.Path() / "save.ini").string();
    // A body of 200000 bytes makes each store take long enough for the two children's stores to
    // overlap.
    const std::string big(200000, 'x');
    // Each child stores its own value many times while the other does.
    const auto storeRepeatedly = [&](const std::string& value) {
        // value is copied into the returned lambda because the temporary string passed in ends
        // before the lambda runs. path is taken by reference because it outlives both children.
        return [&path, value] {
            for (int k = 0; k < 40; ++k) {
                IniDocument document = IniDocument::Open(path);
                document.WriteText("save", "lastImage", value);
            }
            return std::string("done");
        };
    };
    // Both children are started before either is finished, so their 40 stores each run at the same
    // time. Each child's report is the string it writes to fd.
    ChildProcess first =
        ChildProcess::Start([&](int fd) { WriteAll(fd, storeRepeatedly("a" + big)()); });
    ChildProcess second =
        ChildProcess::Start([&](int fd) { WriteAll(fd, storeRepeatedly("b" + big)()); });
    EXPECT_EQ(first.Finish().report, "done");
    EXPECT_EQ(second.Finish().report, "done");
    const std::string stored = folder.Read("save.ini");
    // Either complete value passes. A mix of both, a cut file or a second lastImage line fails.
    // Only the first 40 characters are printed.
    EXPECT_TRUE(stored == "[save]\r\nlastImage=a" + big + "\r\n" ||
                stored == "[save]\r\nlastImage=b" + big + "\r\n")
        << stored.substr(0, 40);
    // No temporary file from either child remains.
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"save.ini"});
}

// Unlike the earlier unwritable-folder test there is no old file. The message must still name
// save.ini and end with the system's reason, and the folder must stay empty.
TEST(IniStoreFailureTest, UnwritableFolderNamesTheSaveFileAndTheReason) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the child as nobody";
    }
    TempFolder folder;
    const std::string path = (folder.Path() / "save.ini").string();
    const std::string message = MessageFromChild([&] {
        BecomeNobody();
        SaveBig(path, 10);
    });
    EXPECT_EQ(message, "Unable to create file \"" + path + "\": Permission denied");
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{});
}

}  // namespace
