#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "story/ini_document.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldSave = "[save]\r\ncurrentDialog=1\r\nlastImage=old.png\r\nlastMusic=\r\n";

// Runs action in a child process and returns the message of the exception it
// raised, or "no error".
std::string MessageFromChild(const std::function<void()>& action) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string message = "no error";
        try {
            action();
        } catch (const std::exception& error) {
            message = error.what();
        }
        const ssize_t ignored = write(pipeEnds[1], message.data(), message.size());
        (void)ignored;
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string message;
    char buffer[512];
    ssize_t count = 0;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        message.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the child died with status " << status;
    return message;
}

std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SaveBig(const std::string& path, std::size_t valueSize) {
    IniDocument document = IniDocument::Open(path);
    document.WriteText("save", "lastImage", std::string(valueSize, 'x'));
    document.WriteInteger("save", "currentDialog", 7);
    document.Flush();
}

void BecomeNobody() {
    if (setgid(65534) != 0 || setuid(65534) != 0) {
        throw std::runtime_error("cannot become nobody");
    }
}

TEST(IniStoreFailureTest, FullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // Small contents fit Qt's write buffer, large ones do not: both must fail.
    for (const std::size_t valueSize : {200U, 100000U}) {
        TempFolder folder;
        const std::string path = folder.Write("save.ini", kOldSave).string();
        const std::string message = MessageFromChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            SaveBig(path, valueSize);
        });
        EXPECT_EQ(message, "Stream write error") << "value of " << valueSize << " bytes";
        EXPECT_EQ(folder.Read("save.ini"), kOldSave);
        EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"save.ini"});
    }
}

TEST(IniStoreFailureTest, FolderAtTheTargetPathCannotBeCreated) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "save.ini");
    folder.Write("save.ini/keep", "x");
    const std::string path = (folder.Path() / "save.ini").string();
    IniDocument document = IniDocument::Open(path);
    try {
        document.WriteInteger("save", "currentDialog", 1);
        FAIL() << "the store should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Unable to create file \"" + path + "\": ", 0),
                  0U)
            << error.what();
    }
    EXPECT_EQ(folder.Read("save.ini/keep"), "x");
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"save.ini"});
}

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
    EXPECT_EQ(folder.Read("plain"), "file");
}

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
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const std::string message = MessageFromChild([&] {
        BecomeNobody();
        IniDocument::Open(path.string());
    });
    EXPECT_EQ(message, "Unable to open file \"" + path.string() + "\": Permission denied");
}

}  // namespace
