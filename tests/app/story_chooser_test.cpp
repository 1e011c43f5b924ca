/*
 * Checks ChooseStoryFolderIfNone. It asks for a story folder only when the working folder has no
 * game.ini, and asks again under another title after a folder without one. It makes the chosen
 * folder the working folder and leaves the working folder alone on cancel. The fixture starts each
 * test in an empty start folder and restores the previous working folder afterwards.
 */
#include "app/story_chooser.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The working folder has no story; "story" and "empty" lie beside it.
class StoryChooserTest : public testing::Test {
  protected:
    StoryChooserTest() {
        folder.Write("story/game.ini", "[dialog0]\nmessage=hello\n");
        fs::create_directories(folder.Path() / "empty");
        fs::create_directories(folder.Path() / "start");
        previous = fs::current_path();
        fs::current_path(folder.Path() / "start");
    }
    ~StoryChooserTest() override { fs::current_path(previous); }

    // Answers each dialog in turn: a folder below the test's folder to choose,
    // or an empty name to cancel.
    bool Choose(const std::vector<std::string>& answers) {
        // The callback gets each dialog before it runs; the answer is posted on a zero timer so it
        // arrives once the dialog's own loop is running, and with the dialog as context it is
        // dropped if the dialog is gone.
        return ChooseStoryFolderIfNone([this, answers](QFileDialog& dialog) {
            titles.push_back(dialog.windowTitle().toStdString());
            // at() throws when more dialogs open than answers were given, so an extra question
            // fails the test; an empty list means no dialog may open.
            const std::string answer = answers.at(titles.size() - 1);
            QTimer::singleShot(0, &dialog, [&dialog, answer, this] {
                if (answer.empty()) {
                    dialog.reject();
                    return;
                }
                dialog.setDirectory(QString::fromStdString((folder.Path() / answer).string()));
                static_cast<QDialog&>(dialog).accept();
            });
        });
    }

    TempFolder folder;
    fs::path previous;
    std::vector<std::string> titles;
};

TEST_F(StoryChooserTest, AChosenStoryFolderBecomesTheWorkingFolder) {
    EXPECT_TRUE(Choose({"story"}));
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path() / "story"));
    EXPECT_EQ(titles, std::vector<std::string>{"Choose a story folder"});
}

TEST_F(StoryChooserTest, AFolderWithoutAStoryAsksAgain) {
    EXPECT_TRUE(Choose({"empty", "story"}));
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path() / "story"));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Choose a story folder",
                                        "No game.ini in that folder: choose a story folder"}));
}

TEST_F(StoryChooserTest, ACancelledChoiceLeavesTheWorkingFolder) {
    EXPECT_FALSE(Choose({""}));
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path() / "start"));
}

TEST_F(StoryChooserTest, AWorkingFolderWithAStoryIsNotAskedAbout) {
    folder.Write("start/game.ini", "[dialog0]\nmessage=here\n");
    EXPECT_FALSE(Choose({}));
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path() / "start"));
}

}  // namespace
