#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/main_form.h"
#include "app/main_form_access.h"
#include "app/story_at_start.h"
#include "support/picture_fixtures.h"
#include "support/recording_fakes.h"
#include "support/temp_folder.h"

namespace {

// What the reader sees of a start: every error box with what the text pane
// and the music had been given when it came up, then the window as shown.
struct StartSeen {
    std::vector<std::string> boxes;
    std::vector<QString> textAtBox;
    std::vector<CallLog> musicAtBox;
    CallLog music;
    QString text;
    QSize picture;
    PicturePredictions::Counts counts;
};

// Opens the window on the working folder's story, reading the story inside
// the creation handler, or before the window is built as the player does.
StartSeen Open(bool readFirst) {
    StartSeen seen;
    CallLog log;
    RecordingMusicDevice music(log);
    RecordingLauncher launcher(log);
    std::unique_ptr<TmainForm> form;
    ErrorReporter errors(
        [] {},
        [&](const QString&, const std::string& text) {
            seen.boxes.push_back(text);
            seen.textAtBox.push_back(MainFormAccess(*form).TextPane().toPlainText());
            seen.musicAtBox.push_back(log);
            return ErrorAnswer::Ok;
        });
    std::unique_ptr<StoryAtStart> story;
    if (readFirst) {
        story = std::make_unique<StoryAtStart>();
        form = std::make_unique<TmainForm>(music, launcher, errors, story->FirstPictures(), [] {});
    } else {
        form = std::make_unique<TmainForm>(music, launcher, errors, [] {});
    }
    if (story) {
        // The decode ahead is used only once it has begun; a test waits for it.
        form->Predictions().WaitUntilIdle();
    }
    try {
        if (story) {
            form->FormCreate(*story);
        } else {
            form->FormCreate();
        }
    } catch (...) {
        errors.ReportCurrentException();
    }
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    seen.music = log;
    seen.text = MainFormAccess(*form).TextPane().toPlainText();
    seen.picture = MainFormAccess(*form).PictureView().Picture().size();
    seen.counts = form->Predictions().CurrentCounts();
    return seen;
}

std::string PngBytes() {
    return std::string(View(EncodedPicture(SolidPicture(32, 20, Qt::darkBlue), "png")));
}

struct StartCase {
    const char* name;
    std::string story;
    std::string pictureName;
    std::string pictureBytes;
    bool decodedAhead;
    std::size_t boxes;
};

class StoryAtStartTest : public testing::TestWithParam<StartCase> {};

// The first dialog's picture is decoded while the window is built; what the
// reader sees, error boxes and the moment they come up included, is the same
// as when the creation handler reads the story and decodes the picture itself.
TEST_P(StoryAtStartTest, TheReaderSeesTheSameStart) {
    const StartCase& row = GetParam();
    TempFolder folder;
    folder.WorkIn();
    if (!row.story.empty()) {
        folder.Write("game.ini", row.story);
    }
    folder.Write("music/tide.wav", "not played by the fake");
    if (!row.pictureName.empty()) {
        folder.Write("pictures/" + row.pictureName, row.pictureBytes);
    }

    const StartSeen inHandler = Open(false);
    const StartSeen readFirst = Open(true);
    EXPECT_EQ(readFirst.boxes, inHandler.boxes);
    EXPECT_EQ(readFirst.textAtBox, inHandler.textAtBox);
    EXPECT_EQ(readFirst.musicAtBox, inHandler.musicAtBox);
    EXPECT_EQ(readFirst.music, inHandler.music);
    EXPECT_EQ(readFirst.text, inHandler.text);
    EXPECT_EQ(readFirst.picture, inHandler.picture);
    EXPECT_EQ(readFirst.counts.predictedLoads, row.decodedAhead ? 1 : 0);
    EXPECT_EQ(inHandler.counts.predictedLoads, 0);
    EXPECT_EQ(inHandler.boxes.size(), row.boxes);
}

const std::string kFirstDialog = "[dialog0]\nmessage=hello\nfirstAnswer=1. on\nmusic=tide.wav\n";

INSTANTIATE_TEST_SUITE_P(
    Starts, StoryAtStartTest,
    testing::Values(StartCase{"Picture", kFirstDialog + "image=harbour.png\n", "harbour.png",
                              PngBytes(), true, 0},
                    StartCase{"UndecodablePicture", kFirstDialog + "image=broken.png\n",
                              "broken.png", "this is no picture", false, 1},
                    StartCase{"PictureOfUnknownExtension", kFirstDialog + "image=x.webp\n",
                              "x.webp", PngBytes(), false, 1},
                    StartCase{"MissingPicture", kFirstDialog + "image=gone.png\n", "", "", false,
                              0},
                    StartCase{"PictureFolder", kFirstDialog + "image=.\n", "", "", false, 0},
                    StartCase{"NoStory", "", "", "", false, 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The first dialog's picture, decoded while the window is built, comes scaled
// for the pane's size at the window's design size, so that the first paint
// only draws it.
TEST(StoryAtStartPredictionTest, TheFirstPictureComesScaledForTheFirstPaint) {
    TempFolder folder;
    folder.WorkIn();
    folder.Write("game.ini", kFirstDialog + "image=harbour.png\n");
    folder.Write("pictures/harbour.png", PngBytes());
    CallLog log;
    RecordingMusicDevice music(log);
    RecordingLauncher launcher(log);
    ErrorReporter errors([] {},
                         [](const QString&, const std::string& text) {
                             ADD_FAILURE() << text;
                             return ErrorAnswer::Ok;
                         });
    StoryAtStart story;
    TmainForm form(music, launcher, errors, story.FirstPictures(), [] {});
    form.Predictions().WaitUntilIdle();
    form.FormCreate(story);
    const PicturePane& pane = MainFormAccess(form).PictureView();
    const QImage scaledBeforeShow = pane.ScaledPicture();
    EXPECT_EQ(scaledBeforeShow.width(), 640);
    EXPECT_EQ(scaledBeforeShow.height(), 400);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(pane.PictureRect(), QRect(0, 0, 640, 400));
    // Drawn as it came, not scaled again.
    EXPECT_EQ(pane.ScaledPicture().cacheKey(), scaledBeforeShow.cacheKey());
}

}  // namespace
