/*
 * Checks StoryFolderOf, which maps an argument to a story folder. A folder holding game.ini is
 * returned as given, trailing slash included. A path to game.ini gives its folder, or "." for the
 * bare name. Any other argument throws a one-line runtime_error that starts with the argument, and
 * ErrorOf turns that error into a string to compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "story/story_folder.h"
#include "support/temp_folder.h"

namespace {

std::string ErrorOf(const std::string& argument) {
    try {
        StoryFolderOf(argument);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(StoryFolderTest, AFolderHoldingGameIniIsItsOwnStoryFolder) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\n");
    const std::string path = folder.Path().string();
    EXPECT_EQ(StoryFolderOf(path), path);
    EXPECT_EQ(StoryFolderOf(path + "/"), path + "/");
}

TEST(StoryFolderTest, GameIniItselfNamesTheFolderItLiesIn) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\n");
    const std::string path = folder.Path().string();
    EXPECT_EQ(StoryFolderOf(path + "/game.ini"), path);
    folder.WorkIn();
    EXPECT_EQ(StoryFolderOf("game.ini"), ".");
}

TEST(StoryFolderTest, AnythingElseIsAOneLineErrorNamingTheArgument) {
    TempFolder folder;
    folder.Write("notes.txt", "");
    folder.Write("empty/.keep", "");
    folder.Write("odd/game.ini/.keep", "");
    const std::string path = folder.Path().string();

    EXPECT_EQ(ErrorOf(path + "/missing"), path + "/missing: No such file or directory");
    // An empty argument still gets the ': ' prefix.
    EXPECT_EQ(ErrorOf(""), ": No such file or directory");
    EXPECT_EQ(ErrorOf(path + "/empty"), path + "/empty: no game.ini in this folder");
    // A folder named game.ini does not count as the story file.
    EXPECT_EQ(ErrorOf(path + "/odd"), path + "/odd: no game.ini in this folder");
    EXPECT_EQ(ErrorOf(path + "/notes.txt"),
              path + "/notes.txt: not a story folder or its game.ini");
    EXPECT_EQ(ErrorOf(path + "/notes.txt/game.ini"), path + "/notes.txt/game.ini: Not a directory");
}

}  // namespace
