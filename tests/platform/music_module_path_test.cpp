#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/module_music_device.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// An installed tree: bin/ beside lib/quillmere/.
TEST(MusicModulePathTest, FindsTheModuleBesideTheExecutableOrInTheInstalledTree) {
    TempFolder tree;
    fs::create_directory(tree.Path() / "bin");
    const std::string bin = (tree.Path() / "bin").string();
    const std::string installed = bin + "/../lib/quillmere/quillmere_music.so";
    const std::string beside = bin + "/quillmere_music.so";

    EXPECT_EQ(MusicModulePath(bin), beside) << "neither exists";
    tree.Write("lib/quillmere/quillmere_music.so", "");
    EXPECT_EQ(MusicModulePath(bin), installed);
    tree.Write("bin/quillmere_music.so", "");
    EXPECT_EQ(MusicModulePath(bin), beside) << "the build tree's module comes first";
}

// The real module, copied into an installed tree somewhere else, loads from
// there: nothing ties it to the folder it was built in.
TEST(MusicModulePathTest, AMovedInstalledTreeLoadsItsModule) {
    const fs::path built =
        fs::path(ModuleMusicDevice::DefaultModulePath()).parent_path().parent_path() /
        kMusicModuleName;
    ASSERT_TRUE(fs::exists(built)) << built;
    TempFolder tree;
    fs::create_directories(tree.Path() / "moved/bin");
    fs::create_directories(tree.Path() / "moved/lib/quillmere");
    fs::copy_file(built, tree.Path() / "moved/lib/quillmere" / kMusicModuleName);

    ModuleMusicDevice device(MusicModulePath((tree.Path() / "moved/bin").string()));
    EXPECT_TRUE(device.Loaded());
}

}  // namespace
