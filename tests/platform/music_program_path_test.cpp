#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/child_music_device.h"
#include "support/music_fixtures.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// An installed tree: bin/ beside lib/quillmere/.
TEST(MusicProgramPathTest, FindsTheProgramBesideTheExecutableOrInTheInstalledTree) {
    TempFolder tree;
    fs::create_directory(tree.Path() / "bin");
    const std::string bin = (tree.Path() / "bin").string();
    const std::string installed = bin + "/../lib/quillmere/quillmere-music";
    const std::string beside = bin + "/quillmere-music";

    EXPECT_EQ(MusicProgramPath(bin), beside) << "neither exists";
    tree.Write("lib/quillmere/quillmere-music", "");
    EXPECT_EQ(MusicProgramPath(bin), installed);
    tree.Write("bin/quillmere-music", "");
    EXPECT_EQ(MusicProgramPath(bin), beside) << "the build tree's program comes first";
}

// The real program, copied into an installed tree somewhere else, plays from
// there: nothing ties it to the folder it was built in.
TEST(MusicProgramPathTest, AMovedInstalledTreePlaysItsMusic) {
    TempFolder tree;
    fs::create_directories(tree.Path() / "moved/bin");
    fs::create_directories(tree.Path() / "moved/lib/quillmere");
    fs::copy_file(MUSIC_PROGRAM, tree.Path() / "moved/lib/quillmere" / kMusicProgramName);
    const fs::path tune = tree.Write("tune.wav", music_fixtures::SineWav(1.0));

    ChildMusicDevice device(MusicProgramPath((tree.Path() / "moved/bin").string()));
    EXPECT_TRUE(device.Open(tune.string()));
    device.Play();
    EXPECT_EQ(device.Audible(std::chrono::seconds(5)), true);
}

}  // namespace
