/*
 * Tests a picture pane placed in a plain window whose background is a fixed colour. Each test
 * writes pictures into a temporary folder, loads them by bare name and grabs the window where the
 * pane sits, so every check is on pixels actually drawn. ExpectPictureAt is the shared check: the
 * picture's colour inside a rectangle and the background just outside it. The tests cover where
 * the picture is placed for many picture sizes, blending, empty and failed loads, refitting on
 * resize, reuse of the scaled copy, and size hints.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/picture_pane.h"
#include "support/colour_near.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace {

// Differs from red in every channel, so a sampled pixel cannot match both.
const QColor background(10, 120, 200);
const QColor red(220, 30, 30);

std::string Describe(QPoint point, QColor colour) {
    return "(" + std::to_string(point.x()) + ", " + std::to_string(point.y()) + ") is " +
           colour.name().toStdString();
}

// The picture's colour on the corners and centre of rect, the background just
// outside each of its edges and everywhere when rect is empty.
void ExpectPictureAt(const QImage& screen, const QRect& rect, QColor colour) {
    // With nothing drawn, three samples (top-left, centre, bottom-right) stand for the whole pane.
    if (rect.isEmpty()) {
        for (QPoint point : {QPoint(0, 0), screen.rect().center(), screen.rect().bottomRight()}) {
            EXPECT_EQ(screen.pixelColor(point), background)
                << Describe(point, screen.pixelColor(point));
        }
        return;
    }
    for (QPoint point :
         {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight(), rect.center()}) {
        // Inside the picture a tolerance of 2 is allowed, while the pixels outside it below must
        // equal the background exactly.
        EXPECT_TRUE(Near(screen.pixelColor(point), colour, 2))
            << Describe(point, screen.pixelColor(point));
    }
    // These are the pixels left of and above the top-left corner, and right of and below the
    // bottom-right corner.
    for (QPoint point : {rect.topLeft() - QPoint(1, 0), rect.topLeft() - QPoint(0, 1),
                         rect.bottomRight() + QPoint(1, 0), rect.bottomRight() + QPoint(0, 1)}) {
        // A rectangle touching the pane's edge has no pixel beyond that edge; for example, x = 0
        // has no left neighbour, so that sample is skipped.
        if (screen.rect().contains(point)) {
            EXPECT_EQ(screen.pixelColor(point), background)
                << Describe(point, screen.pixelColor(point));
        }
    }
}

// Counts Paint events reaching any object it is installed on. It returns false so the event still
// goes on and the widget really paints.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

class PicturePaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests pass bare names such as "picture.png" to LoadPicture, so the folder must be
        // the working directory before any load.
        folder.WorkIn();
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        // Without auto-fill, pixels the pane leaves untouched would not show the palette's
        // background, and the background checks would have nothing to compare against.
        window.setAutoFillBackground(true);
        window.resize(640, 400);
        // The pane fills the window, so its geometry is the whole 640 x 400 area grabbed by
        // Screen.
        pane->setGeometry(0, 0, 640, 400);
    }

    void Write(const std::string& name, const QImage& picture) {
        folder.Write(name, View(EncodedPicture(picture, "png")));
    }

    void ResizePane(int width, int height) {
        window.resize(width, height);
        pane->setGeometry(0, 0, width, height);
    }

    // What the window shows where the pane is.
    QImage Screen() {
        // Converting to RGB32 gives one pixel format whatever the grab returns, so the exact image
        // comparison against a 640 x 400 picture below can succeed.
        return window.grab(pane->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    TempFolder folder;
    QWidget window;
    // The window is the parent and deletes the pane with itself.
    PicturePane* pane = new PicturePane(&window);
};

TEST_F(PicturePaneTest, FitsThePictureCentredWithItsAspectRatio) {
    struct Case {
        QSize picture;
        QRect drawn;
    };
    // Worked cases for a 640 x 400 pane. 800 x 600 scales by min(640/800, 400/600) = 0.667 to 533
    // x 400, and (640 - 533) / 2 puts it at x 53. 1000 x 100 scales by 0.64 to 640 x 64 at y (400
    // - 64) / 2 = 168. The 641 and 639 cases pin down the result one pixel either side of the
    // pane's own width.
    const std::vector<Case> cases = {
        {{800, 600}, {53, 0, 533, 400}},
        {{320, 200}, {0, 0, 640, 400}},
        {{200, 400}, {220, 0, 200, 400}},
        {{1000, 100}, {0, 168, 640, 64}},
        {{641, 400}, {0, 0, 640, 399}},
        {{639, 400}, {0, 0, 640, 400}},
        {{100, 101}, {122, 0, 396, 400}},
        {{1, 1}, {120, 0, 400, 400}},
        {{1, 30000}, {}},  // a side scaled below one pixel draws nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + " x " +
                     std::to_string(c.picture.height()));
        // The same name is rewritten for each case, so each load must show the new file rather
        // than the previous case's picture.
        Write("picture.png", SolidPicture(c.picture.width(), c.picture.height(), red));
        pane->LoadPicture("picture.png");
        EXPECT_EQ(pane->PictureRect(), c.drawn);
        ExpectPictureAt(Screen(), c.drawn, red);
    }
}

TEST_F(PicturePaneTest, PictureOfThePanesSizeIsDrawnOneToOne) {
    const QImage picture = GradientPicture(640, 400);
    Write("exact.png", picture);
    pane->LoadPicture("exact.png");
    // Exact equality means a picture already the pane's size is copied pixel for pixel, with no
    // filtering.
    EXPECT_EQ(Screen(), picture);
}

TEST_F(PicturePaneTest, TranslucentPixelsAreBlendedOverTheBackground) {
    Write("glass.png", SolidPicture(320, 200, QColor(255, 0, 0, 128), QImage::Format_ARGB32));
    pane->LoadPicture("glass.png");
    // Alpha 128 over the background gives red (255*128 + 10*127)/255 = 132, green 120*127/255 = 59
    // and blue 200*127/255 = 99. The tolerance of 3 below absorbs rounding in the blend.
    const QColor blended((255 * 128 + background.red() * 127) / 255,
                         (background.green() * 127) / 255, (background.blue() * 127) / 255);
    const QImage screen = Screen();
    for (QPoint point : {QPoint(0, 0), QPoint(320, 200), QPoint(639, 399)}) {
        EXPECT_TRUE(Near(screen.pixelColor(point), blended, 3))
            << Describe(point, screen.pixelColor(point));
    }
}

TEST_F(PicturePaneTest, StartsWithoutPictureAndEmptyPictureShowsOnlyTheBackground) {
    ExpectPictureAt(Screen(), QRect(), red);
    Write("room.png", SolidPicture(320, 200, red));
    // This is a zero-byte file. Unlike the truncated PNG in the next test, loading it throws
    // nothing and leaves the pane with no picture.
    folder.Write("blank.png", "");
    pane->LoadPicture("room.png");
    pane->LoadPicture("blank.png");
    EXPECT_TRUE(pane->Picture().isNull());
    EXPECT_TRUE(pane->PictureRect().isEmpty());
    ExpectPictureAt(Screen(), QRect(), red);
}

TEST_F(PicturePaneTest, FailedLoadKeepsThePictureAndRequestsNoRepaint) {
    Write("room.png", SolidPicture(320, 200, red));
    Write("hall.png", SolidPicture(320, 200, Qt::green));
    folder.Write("photo.png", View(EncodedPicture(SolidPicture(8, 8, Qt::green), "jpeg")));
    folder.Write("broken.png",
                 View(EncodedPicture(SolidPicture(320, 200, Qt::green), "png").left(100)));
    std::filesystem::create_directory(folder.Path() / "pictures");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    pane->LoadPicture("room.png");
    const qint64 shown = pane->Picture().cacheKey();
    // Lets the paint caused by loading room.png happen before the counter is installed, so only
    // later paints are counted.
    QTest::qWait(20);
    PaintCounter counter;
    pane->installEventFilter(&counter);

    // The five failures are a missing file, an unhandled extension, JPEG bytes under a PNG name, a
    // PNG cut to 100 bytes, and a directory. Each must throw and keep the shown picture's cache
    // key.
    for (const char* name : {"missing.png", "x.webp", "photo.png", "broken.png", "pictures/"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(pane->LoadPicture(name), std::runtime_error);
        EXPECT_EQ(pane->Picture().cacheKey(), shown);
    }
    // Gives any repaint queued by the failed loads time to arrive before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 0);
    ExpectPictureAt(Screen(), QRect(0, 0, 640, 400), red);

    // A successful load must cause a paint, which also shows that the counter sees the pane's
    // paints.
    pane->LoadPicture("hall.png");
    QTest::qWait(50);
    EXPECT_GT(counter.paints, 0);
    ExpectPictureAt(Screen(), QRect(0, 0, 640, 400), Qt::green);
}

TEST_F(PicturePaneTest, ResizingThePaneRefitsThePicture) {
    Write("room.png", SolidPicture(800, 600, red));
    pane->LoadPicture("room.png");
    ExpectPictureAt(Screen(), QRect(53, 0, 533, 400), red);
    // In 800 x 300 the scale is min(800/800, 300/600) = 0.5, so the picture becomes 400 x 300,
    // centred at x (800 - 400) / 2 = 200. In 640 x 30 the scale 0.05 gives 40 x 30 at x 300.
    ResizePane(800, 300);
    EXPECT_EQ(pane->PictureRect(), QRect(200, 0, 400, 300));
    ExpectPictureAt(Screen(), QRect(200, 0, 400, 300), red);
    ResizePane(640, 30);
    ExpectPictureAt(Screen(), QRect(300, 0, 40, 30), red);
}

TEST_F(PicturePaneTest, RescalesOnlyWhenSizeOrPictureChanges) {
    Write("room.png", GradientPicture(800, 600));
    Write("hall.png", GradientPicture(400, 300));
    pane->LoadPicture("room.png");
    // The grab paints the pane, and painting is what produces the scaled copy read next.
    Screen();
    const qint64 scaled = pane->ScaledPicture().cacheKey();
    EXPECT_EQ(pane->ScaledPicture().size(), QSize(533, 400));
    Screen();
    // An unchanged cache key after a second paint means the paint reused the scaled copy instead
    // of scaling again.
    EXPECT_EQ(pane->ScaledPicture().cacheKey(), scaled);

    ResizePane(800, 300);
    Screen();
    EXPECT_EQ(pane->ScaledPicture().size(), QSize(400, 300));

    // Same scaled size as before, but another picture.
    pane->LoadPicture("hall.png");
    Screen();
    EXPECT_EQ(pane->ScaledPicture().size(), QSize(400, 300));
    // The bottom-right pixel of the picture drawn from x 200 must come from hall.png's gradient,
    // not room.png's.
    EXPECT_EQ(Screen().pixelColor(200 + 399, 299), GradientPicture(400, 300).pixelColor(399, 299));
}

TEST_F(PicturePaneTest, PaneSizeDoesNotFollowThePicture) {
    const QSize hint = pane->sizeHint();
    const QSize minimumHint = pane->minimumSizeHint();
    Write("big.png", SolidPicture(1200, 900, red));
    pane->LoadPicture("big.png");
    // Gives any geometry or layout request from the load a chance to be handled before the sizes
    // are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->size(), QSize(640, 400));
    EXPECT_EQ(pane->sizeHint(), hint);
    EXPECT_EQ(pane->minimumSizeHint(), minimumHint);
}

}  // namespace
