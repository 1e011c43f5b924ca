/*
 * Tests a prediction cache that decodes pictures ahead on threads named "picture predict" and
 * hands them out through Load, keeping counters of how each picture was obtained. The first half
 * drives the cache directly, often with a fake decoder that waits on the cancellation flag it is
 * given. These tests check that replaced files are decoded afresh, that a load waits for a running
 * decode, that unwanted decodes are called off, that costly pictures are skipped and that pictures
 * are scaled to a given pane size. The second half writes a story to game.ini, drives the real
 * window with key presses, and checks counts, shown colours, error boxes, bounds and leftover
 * threads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "app/main_form_access.h"
#include "app/picture_fit.h"
#include "app/picture_pane.h"
#include "app/picture_predictions.h"
#include "pictures/picture_loader.h"
#include "support/picture_fixtures.h"
#include "support/recording_fakes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The quality is passed on to Qt's PNG writer. The tests that need files of equal length pass 100.
void WritePicture(const TempFolder& folder, const std::string& name, const QImage& picture,
                  int quality = -1) {
    const fs::path path = folder.Path() / name;
    // Names such as "pictures/a.png" need their folder to exist before saving.
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "png", quality)) << name;
}

// Per-pixel noise keeps the decoder busy for as long as a photograph would.
QImage NoisePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same noise on every run, so file sizes and decode times stay
    // comparable between runs.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The alpha byte is forced to opaque, and only the low 24 bits of each draw become
            // colour.
            line[x] = 0xff000000u | (random() & 0xffffffu);
        }
    }
    return picture;
}

// Reads each thread's name from Linux's /proc task entries and counts those named "picture
// predict".
int PredictionThreads() {
    int threads = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        threads += name == "picture predict" ? 1 : 0;
    }
    return threads;
}

// Polls until the condition holds, for at most ten seconds: a prediction that
// never starts fails the test instead of hanging it.
bool Eventually(const std::function<bool()>& condition) {
    // A steady clock keeps the deadline from moving if the wall clock is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// ---------------------------------------------------------------------------
// The cache alone.

class PredictionCacheTest : public testing::Test {
  protected:
    PredictionCacheTest() { folder.WorkIn(); }

    TempFolder folder;
};

// The label becomes the name of each instantiated test.
struct Replacement {
    const char* label;
    // Puts another picture at the name, in the way the label says.
    void (*replace)(const TempFolder& folder, const std::string& name, const QImage& picture);
};

void SetModified(const fs::path& path, time_t seconds) {
    // Sets access and modification times both to the same whole second.
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

time_t ModifiedSeconds(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    // Only the seconds are read, matching the whole seconds SetModified writes.
    return status.st_mtim.tv_sec;
}

// Three ways of putting the blue picture at a predicted name. The first changes the file's length
// in place. The second keeps the same file and length and moves only the time. The third keeps the
// time but renames a new file over the old one, so the name refers to another file.
const Replacement replacements[] = {
    {"RewrittenInPlaceWithOtherSize",
     [](const TempFolder& folder, const std::string& name, const QImage& picture) {
         WritePicture(folder, name, picture.scaled(20, 20));
     }},
    {"SameSizeAndInodeNewerTime",
     [](const TempFolder& folder, const std::string& name, const QImage& picture) {
         const fs::path path = folder.Path() / name;
         const time_t before = ModifiedSeconds(path);
         const auto size = fs::file_size(path);
         WritePicture(folder, name, picture, 100);
         // Red and blue 16 x 16 pictures written at quality 100 must give files of equal length,
         // so in this case only the time differs.
         ASSERT_EQ(fs::file_size(path), size) << "the fixture needs pictures of one size";
         // Ten seconds later guarantees a different time even if the rewrite and the first write
         // fell in the same second.
         SetModified(path, before + 10);
     }},
    {"RenamedOverWithSameSizeAndTime",
     [](const TempFolder& folder, const std::string& name, const QImage& picture) {
         const fs::path path = folder.Path() / name;
         const time_t before = ModifiedSeconds(path);
         WritePicture(folder, name + ".new", picture);
         // Copies the old time onto the new file before the rename, so time cannot reveal the
         // change.
         SetModified(folder.Path() / (name + ".new"), before);
         fs::rename(folder.Path() / (name + ".new"), path);
     }},
};

class PredictionOfReplacedFileTest : public PredictionCacheTest,
                                     public testing::WithParamInterface<Replacement> {};

TEST_P(PredictionOfReplacedFileTest, IsDecodedAfresh) {
    const QImage red = SolidPicture(16, 16, Qt::red);
    const QImage blue = SolidPicture(16, 16, Qt::blue);
    WritePicture(folder, "pictures/a.png", red, 100);
    PicturePredictions predictions;
    predictions.Predict({"pictures/a.png"});
    predictions.WaitUntilIdle();
    ASSERT_EQ(predictions.HeldPictures(), 1U);

    GetParam().replace(folder, "pictures/a.png", blue);
    // The cached red decode must be thrown away. The counters show one fresh decode at load, no
    // predicted answer and nothing left held.
    const QImage shown = predictions.Load("pictures/a.png").decoded;
    EXPECT_EQ(shown.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(predictions.CurrentCounts().loadDecodes, 1);
    EXPECT_EQ(predictions.CurrentCounts().predictedLoads, 0);
    EXPECT_EQ(predictions.HeldPictures(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Ways, PredictionOfReplacedFileTest, testing::ValuesIn(replacements),
                         [](const testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(PredictionCacheTest, PresentingWaitsForTheRunningDecodeOfItsFile) {
    WritePicture(folder, "pictures/a.png", SolidPicture(16, 16, Qt::green));
    std::atomic<int> decodes = 0;
    // This decoder is called from the prediction thread and sleeps 200 ms, long enough for Load to
    // arrive while it runs.
    PicturePredictions predictions([&decodes](const QString& path, const std::atomic<bool>& off) {
        ++decodes;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return LoadPictureFile(path, off);
    });
    predictions.Predict({"pictures/a.png"});
    // Waiting until the prediction has started makes Load meet a running decode rather than a
    // queued one.
    ASSERT_TRUE(Eventually([&] { return predictions.CurrentCounts().predictionsStarted > 0; }));
    EXPECT_EQ(predictions.Load("pictures/a.png").decoded.pixel(0, 0), QColor(Qt::green).rgb());
    // One decode in total, and no load decode, means Load took the running decode's result instead
    // of decoding the file a second time.
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(predictions.CurrentCounts().loadDecodes, 0);
    EXPECT_EQ(predictions.CurrentCounts().predictedLoads, 1);
}

TEST_F(PredictionCacheTest, ShutdownCallsOffTheRunningDecodeInsteadOfAwaitingIt) {
    WritePicture(folder, "pictures/a.png", SolidPicture(16, 16, Qt::green));
    WritePicture(folder, "pictures/b.png", SolidPicture(16, 16, Qt::green));
    std::atomic<int> decodes = 0;
    std::atomic<bool> sawCancel = false;
    {
        PicturePredictions predictions(
            [&](const QString&, const std::atomic<bool>& cancelled) {
                ++decodes;
                // Would never end if nobody called it off.
                while (!cancelled) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                sawCancel = true;
                return QImage();
            },
            1);
        // Leaving the block below destroys predictions while a.png's decode spins. The count
        // afterwards shows that b.png's decode never began.
        predictions.Predict({"pictures/a.png", "pictures/b.png"});
        ASSERT_TRUE(Eventually([&] { return predictions.CurrentCounts().predictionsStarted > 0; }));
    }
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(decodes, 1) << "the queued prediction never started";
}

TEST_F(PredictionCacheTest, NamesNoLongerPredictedAreCalledOffAndFailuresDropped) {
    WritePicture(folder, "pictures/a.png", SolidPicture(16, 16, Qt::green));
    folder.Write("pictures/broken.png", "no picture");
    std::atomic<bool> release = false;
    PicturePredictions predictions([&](const QString& path, const std::atomic<bool>& cancelled) {
        // a.png stays blocked here until the new Predict call, which leaves a.png out, sets its
        // flag. The cancelled load then throws, as the last test of this half shows.
        while (!release && !cancelled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return LoadPictureFile(path, cancelled);
    });
    predictions.Predict({"pictures/a.png"});
    ASSERT_TRUE(Eventually([&] { return predictions.CurrentCounts().predictionsStarted > 0; }));
    // The new list drops a.png and names a file that is no picture and a file that does not exist.
    predictions.Predict({"pictures/broken.png", "pictures/missing.png"});
    release = true;
    predictions.WaitUntilIdle();
    const PicturePredictions::Counts counts = predictions.CurrentCounts();
    // Started 3 (a.png, broken, missing), decoded 0, dropped 3: a.png was called off and the other
    // two failed. Failures are not kept, so Load on broken.png decodes again and throws.
    EXPECT_EQ(counts.predictionsStarted, 3);
    EXPECT_EQ(counts.predictionsDecoded, 0);
    EXPECT_EQ(counts.predictionsDropped, 3);
    EXPECT_EQ(predictions.HeldPictures(), 0U);
    EXPECT_THROW(predictions.Load("pictures/broken.png"), std::runtime_error);
    EXPECT_EQ(predictions.Load("pictures/a.png").decoded.pixel(0, 0), QColor(Qt::green).rgb());
    // The throwing load of broken.png counts as well as the load of a.png, giving 2.
    EXPECT_EQ(predictions.CurrentCounts().loadDecodes, 2);
}

// A picture not predicted (load, restart, a way the predictions did not
// cover) is decoded here, and the predictions left behind stop taking
// processor time from it; a picture already decoded stays for a later answer.
TEST_F(PredictionCacheTest, APictureNotPredictedCallsOffTheUnfinishedPredictions) {
    for (const char* name : {"a", "b", "c", "needed"}) {
        WritePicture(folder, std::string("pictures/") + name + ".png",
                     SolidPicture(16, 16, Qt::green));
    }
    std::atomic<bool> cancelSeen = false;
    PicturePredictions predictions([&](const QString& path, const std::atomic<bool>& cancelled) {
        if (path.endsWith(QStringLiteral("a.png"))) {
            return LoadPictureFile(path, cancelled);
        }
        // Would run for ten seconds unless called off.
        for (int waited = 0; waited < 10000 && !cancelled; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Records whether any spinning decode saw the flag, without a later one clearing it.
        cancelSeen = cancelSeen || cancelled;
        return LoadPictureFile(path, cancelled);
    });
    predictions.Predict({"pictures/a.png"});
    // a.png is fully decoded before the second list, so it is already held when b.png and c.png
    // start.
    predictions.WaitUntilIdle();
    predictions.Predict({"pictures/a.png", "pictures/b.png", "pictures/c.png"});
    // Two starts are a.png's earlier prediction plus at least one of the spinning decodes.
    ASSERT_TRUE(Eventually([&] { return predictions.CurrentCounts().predictionsStarted >= 2; }));

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(predictions.Load("pictures/needed.png").decoded.size(), QSize(16, 16));
    predictions.WaitUntilIdle();
    // The bound of 5 s lies well under the 10 s a spin would take, so passing it means the spin
    // was called off.
    EXPECT_LT(timer.elapsed(), 5000) << "the running prediction went on to its end";
    EXPECT_TRUE(cancelSeen);
    const PicturePredictions::Counts counts = predictions.CurrentCounts();
    EXPECT_EQ(counts.loadDecodes, 1);
    EXPECT_EQ(counts.predictionsDecoded, 1) << "only a.png";
    EXPECT_EQ(predictions.HeldPictures(), 1U);
    EXPECT_EQ(predictions.Load("pictures/a.png").decoded.size(), QSize(16, 16));
    EXPECT_EQ(predictions.CurrentCounts().predictedLoads, 1);
}

// Decodes at once stay within bounds: a JPEG whose size means more than
// 64 MiB with libjpeg's own buffers is decoded only when shown, while a PNG of
// the same size, at 30 MB, is decoded ahead.
TEST_F(PredictionCacheTest, PictureCostlyToDecodeIsDecodedOnlyWhenShown) {
    // 3000 x 2500 pixels at 4 bytes each come to 30,000,000 bytes once decoded.
    const QImage big = SolidPicture(3000, 2500, Qt::darkCyan);
    WritePicture(folder, "pictures/big.png", big);
    ASSERT_TRUE(big.save("pictures/big.jpg", "jpeg"));
    PicturePredictions predictions;
    predictions.Predict({"pictures/big.jpg", "pictures/big.png"});
    predictions.WaitUntilIdle();
    EXPECT_EQ(predictions.CurrentCounts().predictionsDecoded, 1);
    EXPECT_EQ(predictions.CurrentCounts().predictionsDropped, 1);
    EXPECT_EQ(predictions.Load("pictures/big.jpg").decoded.size(), big.size());
    EXPECT_EQ(predictions.Load("pictures/big.png").decoded.size(), big.size());
    // Only the JPEG needed decoding at load; the PNG came from its prediction.
    EXPECT_EQ(predictions.CurrentCounts().loadDecodes, 1);
    EXPECT_EQ(predictions.CurrentCounts().predictedLoads, 1);
}

TEST_F(PredictionCacheTest, ToldThePaneSizeItScalesThePictureAsThePaneWould) {
    // Noise makes any difference in scaling filter show in the pixel comparison below.
    const QImage picture = NoisePicture(320, 200);
    WritePicture(folder, "pictures/a.png", picture);
    WritePicture(folder, "pictures/b.png", picture);
    PicturePredictions predictions;
    predictions.Predict({"pictures/a.png"}, QSize(100, 100));
    predictions.WaitUntilIdle();
    const PicturePredictions::Picture scaled = predictions.Load("pictures/a.png");
    // 320 x 200 into 100 x 100 scales by min(100/320, 100/200) = 0.3125, giving 100 x 62.5, which
    // is truncated to 62.
    ASSERT_EQ(scaled.scaled.size(), QSize(100, 62));
    EXPECT_EQ(scaled.scaled, ScaledForDrawing(scaled.decoded, QSize(100, 62)));

    predictions.Predict({"pictures/b.png"});
    predictions.WaitUntilIdle();
    EXPECT_TRUE(predictions.Load("pictures/b.png").scaled.isNull()) << "told no size";
}

// LoadPictureFile throws when its flag is already set and decodes normally when it is clear.
TEST(PredictionCancelledLoadTest, ACancelledLoadRaises) {
    TempFolder folder;
    folder.WorkIn();
    WritePicture(folder, "a.png", SolidPicture(64, 64, Qt::green));
    const std::atomic<bool> cancelled = true;
    EXPECT_THROW(LoadPictureFile("a.png", cancelled), std::runtime_error);
    const std::atomic<bool> going = false;
    EXPECT_EQ(LoadPictureFile("a.png", going).size(), QSize(64, 64));
}

// ---------------------------------------------------------------------------
// The real window driven by key presses.

struct AskedBox {
    std::string text;
};

class PredictionWindowTest : public testing::Test {
  protected:
    PredictionWindowTest() { folder.WorkIn(); }

    // Builds the real form with recording fakes and a callback counting terminations. The window
    // must be exposed before keys are sent or pixels are grabbed.
    void Start(const std::string& story) {
        folder.Write("game.ini", story);
        form = std::make_unique<TmainForm>(device, launcher, errors, [this] { ++terminations; });
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The command input holds the focus from the start.
    void Answer(const QString& text) {
        QWidget* input = form->focusWidget();
        ASSERT_NE(input, nullptr);
        for (const QChar c : text) {
            // Each character is sent as text with Key_unknown, so the input receives only the
            // characters.
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(input, Qt::Key_Return);
    }

    // The colour in the middle of the picture pane, which a solid picture fills.
    QRgb ShownColour() const { return form->grab().toImage().pixel(form->width() / 2, 200); }

    PicturePredictions::Counts Counts() const { return form->Predictions().CurrentCounts(); }

    TempFolder folder;
    CallLog log;
    RecordingMusicDevice device{log};
    RecordingLauncher launcher{log};
    std::vector<AskedBox> boxes;
    int aborts = 0;
    int terminations = 0;
    // The first callback counts aborts. The second records each error box's text and answers Ok,
    // so no box ever blocks the test.
    ErrorReporter errors{[this] { ++aborts; },
                         [this](const QString&, const std::string& text) {
                             boxes.push_back({text});
                             return ErrorAnswer::Ok;
                         }};
    std::unique_ptr<TmainForm> form;
};

TEST_F(PredictionWindowTest, AnAnswerToAPredictedPictureDecodesNothing) {
    WritePicture(folder, "pictures/start.png", SolidPicture(64, 40, Qt::red));
    WritePicture(folder, "pictures/next.png", SolidPicture(64, 40, Qt::blue));
    Start(
        "[dialog0]\nmessage=start\nimage=start.png\nfirstDirection=1\nsecondDirection=2\n"
        "[dialog1]\nmessage=next\nimage=next.png\nfirstDirection=0\nsecondDirection=2\n"
        "[dialog2]\nmessage=back\nimage=start.png\nfirstDirection=1\n");
    form->Predictions().WaitUntilIdle();
    // Dialog 0 leads to dialogs 1 and 2. Dialog 2 shows start.png, which is already on screen, so
    // only next.png is decoded ahead.
    EXPECT_EQ(Counts().loadDecodes, 1) << "the first picture";
    EXPECT_EQ(Counts().predictionsDecoded, 1) << "the same picture as on screen is not predicted";

    Answer("1");
    EXPECT_EQ(MainFormAccess(*form).CurrentGame().currentDialog, 1);
    EXPECT_EQ(ShownColour(), QColor(Qt::blue).rgb());
    form->Predictions().WaitUntilIdle();
    // From dialog 1, both answers (0 and 2) show start.png, which was predicted while dialog 1 was
    // shown, so neither answer decodes anything.
    Answer("2");
    EXPECT_EQ(ShownColour(), QColor(Qt::red).rgb());
    EXPECT_EQ(Counts().loadDecodes, 1) << "both answers found their pictures decoded";
    EXPECT_EQ(Counts().predictedLoads, 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PredictionWindowTest, APredictedPictureIsDrawnWithoutScalingItAgain) {
    WritePicture(folder, "pictures/start.png", SolidPicture(64, 40, Qt::red));
    WritePicture(folder, "pictures/next.png", NoisePicture(1280, 720));
    WritePicture(folder, "pictures/last.png", NoisePicture(1280, 720));
    // Dialog 0's answers are predicted before the window is shown, and so
    // come unscaled: the pane's size is known from dialog 1 on.
    Start(
        "[dialog0]\nmessage=start\nimage=start.png\nfirstDirection=1\n"
        "[dialog1]\nmessage=again\nimage=start.png\nfirstDirection=2\n"
        "[dialog2]\nmessage=next\nimage=next.png\nfirstDirection=3\n"
        "[dialog3]\nmessage=last\nimage=last.png\n");
    // Answering 1 twice goes to dialog 1, then to dialog 2 with next.png, which was predicted
    // while dialog 1 showed and the pane's size was known.
    PicturePane& pane = MainFormAccess(*form).PictureView();
    Answer("1");
    form->Predictions().WaitUntilIdle();
    Answer("1");
    const QSize drawn = pane.PictureRect().size();
    ASSERT_EQ(pane.ScaledPicture().size(), drawn) << "scaled before the paint";
    const qint64 scaledKey = pane.ScaledPicture().cacheKey();
    form->grab();
    // The grab paints the window. An unchanged cache key means the paint used the predicted scaled
    // copy.
    EXPECT_EQ(pane.ScaledPicture().cacheKey(), scaledKey) << "the paint scaled nothing";
    EXPECT_EQ(pane.ScaledPicture(), ScaledForDrawing(pane.Picture(), drawn));

    // The pane changed its size after the prediction: the paint scales anew.
    form->Predictions().WaitUntilIdle();
    const QSize paneBefore = pane.size();
    form->resize(form->width() + 40, form->height() + 30);
    // The pane resizes through the layout after the window does, so the test waits for that to
    // happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.size() != paneBefore; }));
    Answer("1");
    form->grab();
    EXPECT_EQ(pane.ScaledPicture().size(), pane.PictureRect().size());
    // last.png was scaled for the old size, so the paint must produce a copy at the new size. The
    // two predicted loads are next.png and last.png.
    EXPECT_NE(pane.ScaledPicture().size(), drawn);
    EXPECT_EQ(Counts().predictedLoads, 2);
    EXPECT_TRUE(boxes.empty());
}

struct BrokenPicture {
    const char* label;
    QByteArray bytes;
    const char* message;
};

class BrokenPredictionTest : public PredictionWindowTest,
                             public testing::WithParamInterface<BrokenPicture> {};

TEST_P(BrokenPredictionTest, RaisesItsErrorBoxAtPresentationOnly) {
    WritePicture(folder, "pictures/start.png", SolidPicture(64, 40, Qt::red));
    folder.Write("pictures/broken.png", View(GetParam().bytes));
    Start(
        "[dialog0]\nmessage=start\nimage=start.png\nfirstDirection=1\n"
        "[dialog1]\nmessage=broken\nimage=broken.png\n");
    form->Predictions().WaitUntilIdle();
    // broken.png, predicted from dialog 0, fails and is dropped without an error box.
    EXPECT_EQ(Counts().predictionsDropped, 1);
    EXPECT_TRUE(boxes.empty()) << "a failed prediction says nothing";

    Answer("1");
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, ErrorBoxText(GetParam().message));
    // The failed answer keeps dialog 0 and its red picture on screen. The two load decodes are
    // start.png and the failed attempt at broken.png.
    EXPECT_EQ(MainFormAccess(*form).CurrentGame().currentDialog, 0);
    EXPECT_EQ(ShownColour(), QColor(Qt::red).rgb());
    EXPECT_EQ(Counts().loadDecodes, 2);
}

// The two kinds are JPEG bytes under a PNG name and a PNG whose header declares 100000 x 100000
// pixels. Each carries the message its error box must show.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenPredictionTest,
    testing::Values(BrokenPicture{"JpegUnderPngName",
                                  EncodedPicture(SolidPicture(8, 8, Qt::blue), "jpeg"),
                                  "Wrong image format"},
                    BrokenPicture{"HugeDeclaredSize", PngDeclaring(100000, 100000),
                                  "Picture too large: 100000 x 100000 pixels"}),
    [](const testing::TestParamInfo<BrokenPicture>& info) {
        return std::string(info.param.label);
    });

struct BoundCase {
    const char* label;
    int width;
    int height;
};

class PredictionBoundTest : public PredictionWindowTest,
                            public testing::WithParamInterface<BoundCase> {};

// Every dialog leads to four dialogs of pictures of their own: walking on keeps
// predicting four new pictures.
TEST_P(PredictionBoundTest, HoldsUnderAStoryOfLargePictures) {
    // Dialog d leads to dialogs 4d+1 to 4d+4 while 4d+4 < 9: dialog 0 to 1–4 and dialog 1 to 5–8.
    // Dialogs 2 to 8 lead nowhere.
    constexpr int kDialogs = 9;
    std::string story;
    for (int d = 0; d < kDialogs; ++d) {
        WritePicture(
            folder, "pictures/" + std::to_string(d) + ".png",
            SolidPicture(GetParam().width, GetParam().height, QColor::fromHsv(d * 27, 200, 200)),
            90);
        story +=
            "[dialog" + std::to_string(d) + "]\nmessage=m\nimage=" + std::to_string(d) + ".png\n";
        if (d * 4 + 4 < kDialogs) {
            for (int a = 1; a <= 4; ++a) {
                static const char* const keys[] = {"first", "second", "third", "fourth"};
                story += std::string(keys[a - 1]) + "Direction=" + std::to_string(d * 4 + a) + "\n";
            }
        }
    }
    Start(story);
    const auto expectWithinBound = [this] {
        form->Predictions().WaitUntilIdle();
        EXPECT_LE(form->Predictions().HeldPictures(), PicturePredictions::kMostPictures);
        EXPECT_LE(form->Predictions().HeldBytes(), PicturePredictions::kMostBytes);
    };
    expectWithinBound();
    // On start, dialogs 1 to 4 are predicted and all four are held.
    EXPECT_EQ(form->Predictions().HeldPictures(), 4U);
    Answer("1");
    expectWithinBound();
    // Answer 1 goes to dialog 1, which predicts dialogs 5 to 8, and answer 4 goes to dialog 8.
    // Both answers find their picture predicted, so predictedLoads is 2 even when the bound forced
    // older pictures out.
    Answer("4");
    expectWithinBound();
    EXPECT_EQ(MainFormAccess(*form).CurrentGame().currentDialog, 8);
    EXPECT_EQ(Counts().predictedLoads, 2) << "the newest predictions are the last to go";
    EXPECT_TRUE(boxes.empty());
}

// Pictures of 32 x 32 stay small, so only the count can bind. At 4000 x 3000, each decoded picture
// takes 48,000,000 bytes at 4 bytes a pixel.
INSTANTIATE_TEST_SUITE_P(Sizes, PredictionBoundTest,
                         testing::Values(BoundCase{"SmallPicturesByCount", 32, 32},
                                         BoundCase{"LargePicturesByBytes", 4000, 3000}),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(PredictionWindowTest, ExitDuringARunningPredictionLeavesNoThreadBehind) {
    WritePicture(folder, "pictures/start.png", SolidPicture(64, 40, Qt::red));
    // Full-HD noise at quality 80 decodes slowly, giving exit a running prediction to meet.
    WritePicture(folder, "pictures/a.png", NoisePicture(1920, 1080), 80);
    // A copy gives dialog 2 an equally slow picture under another name.
    fs::copy_file(folder.Path() / "pictures/a.png", folder.Path() / "pictures/b.png");
    Start(
        "[dialog0]\nmessage=start\nimage=start.png\nfirstDirection=1\nsecondDirection=2\n"
        "[dialog1]\nimage=a.png\n[dialog2]\nimage=b.png\n");
    ASSERT_TRUE(Eventually([this] { return Counts().predictionsStarted > 0; }));
    EXPECT_GE(PredictionThreads(), 1);
    Answer("exit");
    EXPECT_EQ(terminations, 1);
    // If both decodes ended before exit, there was no running prediction to leave behind, and the
    // check would prove nothing.
    if (Counts().predictionsDecoded == 2) {
        // A slow window thread let both decodes end first: no exit during one.
        GTEST_SKIP() << "both predictions ended before exit came";
    }
    form->ReleaseData();
    form.reset();
    // Qt's threads signal their end just before the system removes them.
    for (int tries = 0; tries < 2000 && PredictionThreads() > 0; ++tries) {
        QThread::msleep(1);
    }
    EXPECT_EQ(PredictionThreads(), 0);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
