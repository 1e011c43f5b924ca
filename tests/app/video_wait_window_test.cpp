#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "support/window_rig.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class VideoWaitWindowTest : public testing::Test, public WindowRig {
  protected:
    // Plays dialog 1's video; while it plays, during() runs inside the
    // window's event loop, and then the video ends.
    void PlayVideoWhile(const std::function<void()>& during) {
        bool ended = false;
        launcher.playing = [&] {
            QTimer::singleShot(0, form.get(), [&] {
                during();
                ended = true;
            });
            form->WaitForVideo([&] { return ended; });
        };
        Command("1");
        launcher.playing = nullptr;
    }
};

constexpr const char* kStory =
    "[dialog0]\nmessage=start\nfirstAnswer=watch\nfirstDirection=1\n"
    "[dialog1]\nmessage=after the video\nvideo=clip.mp4\nfirstAnswer=on\nfirstDirection=2\n"
    "[dialog2]\nmessage=skipped unseen\n";

TEST_F(VideoWaitWindowTest, TheWindowRepaintsAndDropsWhatIsTypedWhileAVideoPlays) {
    folder.Write("video/clip.mp4", "video");
    Start(kStory);
    PaintCounter counter(*form);
    int paintsDuringVideo = 0;
    PlayVideoWhile([&] {
        Type("1");
        QTest::keyClick(&Input(), Qt::Key_Return);
        // Through the window, as the window system delivers a click.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          Access().TextPane().geometry().center());
        form->update();
        QTest::qWait(50);
        paintsDuringVideo = counter.paints;
    });
    QApplication::processEvents();

    EXPECT_GT(paintsDuringVideo, 0) << "no repaint while the video played";
    EXPECT_EQ(Current(), 1) << "a key typed during the video was run afterwards";
    EXPECT_EQ(Input().text(), "");
    EXPECT_TRUE(Shown().contains("after the video"));
    EXPECT_TRUE(Input().hasFocus());
}

TEST_F(VideoWaitWindowTest, ACloseAskedWhileAVideoPlaysIsCarriedOutAfterIt) {
    folder.Write("video/clip.mp4", "video");
    Start(kStory);
    bool visibleAfterClose = false;
    PlayVideoWhile([&] {
        form->close();
        QApplication::processEvents();
        visibleAfterClose = form->isVisible();
    });
    EXPECT_TRUE(visibleAfterClose) << "the window closed under the running video";
    EXPECT_TRUE(Shown().contains("after the video"));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << "the close was lost";
}

// A story reload asked for while a video plays (author mode) waits until the
// video's dialog is presented, and does not run inside it.
TEST_F(VideoWaitWindowTest, WorkPutOffDuringAVideoRunsAfterItsPresentation) {
    folder.Write("video/clip.mp4", "video");
    Start(kStory);
    QObject context;
    bool ranDuringVideo = false;
    QString shownWhenRun;
    PlayVideoWhile([&] {
        form->AfterVideo(context, [&] { shownWhenRun = Shown(); });
        QApplication::processEvents();
        ranDuringVideo = !shownWhenRun.isEmpty();
    });
    EXPECT_FALSE(ranDuringVideo);
    QApplication::processEvents();
    EXPECT_TRUE(shownWhenRun.contains("after the video")) << shownWhenRun.toStdString();
}

// A reader who clicked into the story text and types finds the command line
// taking it; selecting and copying keys stay with the text pane.
TEST_F(VideoWaitWindowTest, TypingInTheTextPaneGoesToTheCommandLine) {
    Start(kStory);
    QPlainTextEdit& pane = Access().TextPane();
    pane.setFocus();
    ASSERT_TRUE(pane.hasFocus());
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(pane.hasFocus());
    EXPECT_FALSE(pane.textCursor().selectedText().isEmpty()) << "Ctrl+A did not select in the pane";
    QTest::keyClick(&pane, Qt::Key_PageDown);
    EXPECT_TRUE(pane.hasFocus());

    QTest::sendKeyEvent(QTest::Click, &pane, Qt::Key_unknown, QStringLiteral("1"), Qt::NoModifier);
    EXPECT_TRUE(Input().hasFocus());
    EXPECT_EQ(Input().text(), "1");
    pane.setFocus();
    QTest::keyClick(&pane, Qt::Key_Return);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Input().text(), "");
}

}  // namespace
