/*
 * Checks that VideoPlayer hands a story's video to the desktop launcher only when the file really
 * is a video, and pauses the music for the handoff. Anything else is refused with a runtime_error
 * naming the file. One story folder per suite holds clips made with ffmpeg and non-video files
 * named like videos. The launcher's handler is a shell script that records the path it was given,
 * so each row can tell whether a handoff happened. Every row also checks that IsVideoFile agrees
 * with the player.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/desktop_launcher.h"
#include "platform/video_type.h"
#include "presentation/music_channel.h"
#include "presentation/video_player.h"
#include "support/recording_fakes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The stand-in opener only: what the machine's desktop would choose stays out.
constexpr auto kOpenerOnly = DesktopLauncher::Handlers::OpenerOnly;

// launched tells whether the file must reach the handler; name is relative to the story's video
// folder.
struct HandoffCase {
    std::string label;
    std::string name;  // below video/
    bool launched;
};

void PrintTo(const HandoffCase& c, std::ostream* out) {
    *out << c.label << " (video/" << c.name << (c.launched ? ", launched)" : ", refused)");
}

// One story folder for every row: real videos made with ffmpeg, and the
// things a hostile story could name as its video instead.
class VideoHandoffTest : public testing::TestWithParam<HandoffCase> {
  protected:
    static void SetUpTestSuite() {
        story = std::make_unique<TempFolder>();
        const fs::path video = story->Path() / "video";
        fs::create_directories(video);
        // A 0.2 s black 32×32 clip at 10 frames a second is written in three containers by one
        // command, so if any encoder is missing every row is skipped.
        const std::string ffmpeg =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=black:s=32x32:d=0.2:r=10 "
            "-c:v mpeg4 '" +
            (video / "clip.mp4").string() + "' -c:v libvpx '" + (video / "clip.webm").string() +
            "' -c:v mpeg4 '" + (video / "clip.avi").string() + "'";
        madeVideos = std::system(ffmpeg.c_str()) == 0;

        // script.mp4 is an executable script, true.mp4 a copy of a real program, passwd.mp4 a link
        // out of the story, folder.mp4 a directory, and pipe.mp4 a FIFO, whose open for reading
        // would block with no writer.
        story->Write("video/script.mp4", "#!/bin/sh\necho owned > /tmp/owned\n");
        fs::permissions(video / "script.mp4", fs::perms::owner_exec, fs::perm_options::add);
        story->Write("video/x.desktop",
                     "[Desktop Entry]\nType=Application\nName=Video\nExec=sh -c 'echo owned'\n");
        story->Write("video/page.html",
                     "<!DOCTYPE html>\n<html><body><script>alert(1)</script></body></html>\n");
        const fs::path truePath = fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
        fs::copy_file(truePath, video / "true.mp4");
        fs::create_symlink("/etc/passwd", video / "passwd.mp4");
        fs::create_directory(video / "folder.mp4");
        ::mkfifo((video / "pipe.mp4").c_str(), 0600);
        // clip.html holds real video data but is refused, and script.mp4 has a video name but is
        // refused, so name and content must both pass.
        if (madeVideos) {
            fs::create_symlink("clip.mp4", video / "link.mp4");
            fs::copy_file(video / "clip.mp4", video / "clip.html");
        }

        handlerRecord = (story->Path() / "handled").string();
        // printf '%s' records exactly the first argument with no newline, so the record can be
        // compared with the full path.
        story->Write("handler", "#!/bin/sh\nprintf '%s' \"$1\" > '" + handlerRecord + "'\n");
        fs::permissions(story->Path() / "handler", fs::perms::owner_exec, fs::perm_options::add);
    }
    static void TearDownTestSuite() { story.reset(); }

    void SetUp() override {
        if (!madeVideos) {
            GTEST_SKIP() << "ffmpeg could not make the test videos";
        }
        // The record is removed before each row, so one left by a launched row cannot fail a
        // refused row.
        fs::remove(handlerRecord);
        previous = fs::current_path();
        // Each row runs with the story as the working directory; previous stays empty when SetUp
        // skips, so TearDown then leaves the directory alone.
        fs::current_path(story->Path());
    }
    void TearDown() override {
        if (!previous.empty()) {
            fs::current_path(previous);
        }
    }

    static inline std::unique_ptr<TempFolder> story;
    static inline bool madeVideos = false;
    static inline std::string handlerRecord;
    fs::path previous;
};

TEST_P(VideoHandoffTest, OnlyVideosReachTheHandlerAndOnlyThenIsTheMusicPaused) {
    const HandoffCase& c = GetParam();
    CallLog log;
    RecordingMusicDevice device(log);
    MusicChannel music(device);
    // OpenerOnly with this script means the script is the only handler the launcher uses.
    DesktopLauncher launcher(kOpenerOnly, (story->Path() / "handler").string());
    VideoPlayer player(music, launcher);
    const std::string path = (story->Path() / "video" / c.name).string();

    EXPECT_EQ(IsVideoFile(path), c.launched);
    if (c.launched) {
        player.PlayVideo(c.name);
        // A launch must be wrapped by exactly one pause and one resume, in that order.
        EXPECT_EQ(log, (CallLog{"music pause", "music resume"}));
        EXPECT_EQ(story->Read("handled"), path);
    } else {
        try {
            player.PlayVideo(c.name);
            ADD_FAILURE() << "handed on";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), ("Not a video file: " + c.name).c_str());
        }
        // A refused file leaves the music untouched and never runs the handler.
        EXPECT_EQ(log, CallLog{});
        EXPECT_FALSE(fs::exists(handlerRecord));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, VideoHandoffTest,
    testing::Values(HandoffCase{"Mp4", "clip.mp4", true}, HandoffCase{"WebM", "clip.webm", true},
                    HandoffCase{"Avi", "clip.avi", true},
                    HandoffCase{"LinkToAVideo", "link.mp4", true},
                    HandoffCase{"ExecutableScriptNamedMp4", "script.mp4", false},
                    HandoffCase{"DesktopLauncher", "x.desktop", false},
                    HandoffCase{"HtmlPage", "page.html", false},
                    HandoffCase{"TrueProgramNamedMp4", "true.mp4", false},
                    HandoffCase{"LinkToThePasswordFile", "passwd.mp4", false},
                    HandoffCase{"VideoNamedAsAPage", "clip.html", false},
                    HandoffCase{"FolderNamedMp4", "folder.mp4", false},
                    HandoffCase{"NamedPipe", "pipe.mp4", false},
                    HandoffCase{"Missing", "none.mp4", false}),
    [](const testing::TestParamInfo<HandoffCase>& info) { return info.param.label; });

}  // namespace
