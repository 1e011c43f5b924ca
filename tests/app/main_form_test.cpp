/*
 * Drives the main window through WindowRig and checks its fixed layout, fonts, text pane, splitter
 * limits and command entry. Start opens a story, Shown reads the text pane, and Enter submits the
 * input line; counters such as terminations, aborts and boxes record what the window asked of the
 * rig. The ErrorBoxTest cases call ErrorBoxText, AskErrorBox and ErrorReporter directly. The first
 * builds the message, the second shows a real modal box answered by a timer, and the third decides
 * whether to ask and whether to abort.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <limits>

#include "support/window_rig.h"

namespace {

class MainFormTest : public testing::Test, public WindowRig {};

TEST_F(MainFormTest, WindowHasItsSettingsAndLayout) {
    Start("[dialog0]\nmessage=hello\n");
    EXPECT_EQ(form->windowTitle(), "Quillmere v1.0");
    // At 646 pixels the layout stacks picture 400, splitter handle 6, text pane 215 and input 25.
    EXPECT_EQ(form->size(), QSize(640, 646));
    EXPECT_EQ(form->minimumSize(), QSize(640, 400));
    EXPECT_EQ(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(Access().PictureView().geometry(), QRect(0, 0, 640, 400));
    EXPECT_EQ(Access().TextPane().geometry(), QRect(0, 406, 640, 215));
    EXPECT_EQ(Input().geometry(), QRect(0, 621, 640, 25));
    EXPECT_EQ(Access().Splitter().handleWidth(), 6);
    EXPECT_EQ(Access().Splitter().handle(1)->cursor().shape(), Qt::SplitVCursor);

    // Shrinking takes everything from the picture: 400 - 6 - 215 - 25 = 154, while the text pane
    // and input keep their heights.
    form->resize(640, 400);
    QApplication::processEvents();
    EXPECT_EQ(Access().PictureView().height(), 154);
    EXPECT_EQ(Access().TextPane().height(), 215);

    // Growing likewise goes only to the picture: 1000 - 6 - 215 - 25 = 754.
    form->resize(900, 1000);
    QApplication::processEvents();
    EXPECT_EQ(Access().PictureView().size(), QSize(900, 754));
    EXPECT_EQ(Access().TextPane().height(), 215);
    EXPECT_EQ(Input().height(), 25);
}

TEST_F(MainFormTest, PanesHaveTheirFontsAndBehaviour) {
    Start("[dialog0]\nmessage=hello\n");
    const QFontInfo output(Access().TextPane().font());
    EXPECT_EQ(output.family(), "Liberation Mono");
    EXPECT_EQ(output.pixelSize(), 16);
    EXPECT_TRUE(output.bold());
    const QFontInfo input(Input().font());
    EXPECT_EQ(input.family(), "Liberation Mono");
    EXPECT_EQ(input.pixelSize(), 15);
    EXPECT_TRUE(Access().TextPane().isReadOnly());
    EXPECT_TRUE(Access().TextPane().textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(Access().TextPane().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Access().TextPane().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Access().TextPane().lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(Access().TextPane().focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(Input().maxLength(), std::numeric_limits<int>::max()) << "no length limit";
    EXPECT_TRUE(Input().hasFocus());
}

TEST_F(MainFormTest, TextPaneAppendsEntriesAndClears) {
    // With no story written, the window reports game.ini as missing; ClearText then removes that
    // line.
    Start("");
    EXPECT_EQ(Shown(), "game.ini not found!\n");
    form->ClearText();
    form->AppendEntry("first");
    // Each entry ends in a newline. CRLF pairs inside an entry become single line breaks, and an
    // empty entry adds an empty line.
    form->AppendEntry("\r\nsecond\r\nthird");
    form->AppendEntry("");
    // Each invalid byte shows as one question mark, while the valid Cyrillic bytes at the end
    // still decode.
    form->AppendEntry("bad \xFF\xC0\x80 utf-8 \xD0\xBF\xD1\x83\xD1\x82\xD1\x8C");
    form->AppendEntry("surrogate \xED\xA0\x80, above U+10FFFF \xF4\x90\x80\x80");
    EXPECT_EQ(Shown(), QString::fromUtf8("first\n\nsecond\nthird\n\nbad ??? utf-8 путь\n"
                                         "surrogate ???, above U+10FFFF ????\n"));

    // Two hundred lines overflow the pane, so the checks below show the view followed the appends.
    for (int i = 0; i < 200; ++i) {
        form->AppendEntry("line " + std::to_string(i));
    }
    QScrollBar* bar = Access().TextPane().verticalScrollBar();
    EXPECT_GT(bar->value(), 150);
    EXPECT_TRUE(Access().TextPane().viewport()->rect().contains(Access().TextPane().cursorRect()))
        << "the view follows the newest line";
    // characterCount includes the document's final paragraph separator, so count - 1 is the
    // position after the last character.
    EXPECT_EQ(Access().TextPane().textCursor().position(),
              Access().TextPane().document()->characterCount() - 1);
    form->ClearText();
    EXPECT_EQ(Shown(), "");
    // Clearing also resets the scroll position to the top.
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(MainFormTest, SplitterKeepsItsLimits) {
    Start("[dialog0]\nmessage=hello\n");
    QSplitterHandle* handle = Access().Splitter().handle(1);
    const auto drag = [&](int dy) {
        // Presses inside the 6-pixel handle, 3 pixels below its top.
        const QPoint start(handle->width() / 2, 3);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        // The move is built with the left button held, so the handle treats it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy)),
                         handle->mapToGlobal(QPointF(start + QPoint(0, dy))), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
        QApplication::processEvents();
    };
    drag(-100);
    // Up 100 moves the handle from 400 to 300, and the text pane grows from 215 to 315.
    EXPECT_EQ(Access().TextPane().height(), 315) << "moving the bar up grows the text pane";
    drag(-1000);
    // However far the handle goes, the picture stops at 30 pixels.
    EXPECT_EQ(Access().PictureView().height(), 30);
    drag(1000);
    // Dragging below the text pane's 30-pixel limit collapses it to 1 pixel instead of stopping it
    // there.
    EXPECT_EQ(Access().TextPane().height(), 1) << "a text pane below 30 px collapses";
    EXPECT_EQ(Input().height(), 25);
}

TEST_F(MainFormTest, EnterRunsTheTypedCommand) {
    Start("[dialog0]\nmessage=hello\n");
    QTest::keyClicks(&Input(), "HeLp");
    EXPECT_EQ(Input().text(), "HeLp") << "no case conversion by the control";
    Enter();
    EXPECT_TRUE(Shown().contains("List of available commands:"));
    EXPECT_EQ(Input().text(), "");
    Type(QString::fromUtf8("ПОМОЩЬ"));
    Enter();
    EXPECT_TRUE(Shown().endsWith(
        "Incorrect command. Type correct comand or help to find out a list of available "
        "commands.\n"));
}

TEST_F(MainFormTest, ErrorInAKeyPressReachesTheErrorBoxAndKeepsTheInput) {
    Start("[dialog0]\nmessage=hello\nfirstDirection=1\n[dialog1]\nimage=broken.png\n");
    // The broken file is written after Start, so the failure comes only when answer 1 loads dialog
    // 1's image.
    folder.Write("pictures/broken.png", "this is no picture");
    QTest::keyClicks(&Input(), "1");
    Enter();
    ASSERT_EQ(boxes.size(), 1U);
    // The box is titled with the executable's base name, and its text ends with the fixed
    // two-choice tail.
    EXPECT_EQ(boxes[0].title,
              QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    const std::string tail =
        ".\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";
    // Longer than the tail plus one, so the message part is not empty.
    EXPECT_GT(boxes[0].text.size(), tail.size() + 1);
    EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - tail.size()), tail);
    // The failed command keeps its input and leaves the dialog at 0, and no abort follows.
    EXPECT_EQ(Input().text(), "1");
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(aborts, 0);
}

TEST_F(MainFormTest, ExitRequestsTerminationAndEmptiesTheInput) {
    Start("[dialog0]\nmessage=hello\n");
    QTest::keyClicks(&Input(), "EXIT");
    Enter();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(Input().text(), "");
}

TEST_F(MainFormTest, ClosingTheWindowEndsTheEventLoop) {
    folder.WorkIn();
    TmainForm window(device, launcher, errors);
    window.FormCreate();
    window.show();
    // The zero-delay timer fires only once exec runs the loop. exec returning 0 shows that closing
    // the only window ended the loop.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(ErrorBoxTest, TextAddsAFullStopOnlyWhenMissing) {
    EXPECT_EQ(ErrorBoxText("Stream write error"),
              "Stream write error.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Abort to kill the program.");
    // A message already ending in a full stop gets no second one.
    EXPECT_EQ(ErrorBoxText("Done.").substr(0, 7), "Done.\r\n");
}

// Answers the next modal box with the given key or button.
void AnswerBoxLater(std::function<void(QMessageBox*)> answer) {
    // The modal box runs its own event loop, which fires this timer 50 ms later while the box is
    // open. AskErrorBox returns only after answer closes the box.
    QTimer::singleShot(50, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answer(box);
    });
}

TEST(ErrorBoxTest, RealBoxShowsTitleIconTextAndButtons) {
    AnswerBoxLater([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "title");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        // The CRLF pairs from ErrorBoxText show as plain line breaks in the box.
        EXPECT_EQ(box->text(),
                  "Bad thing.\n\nPress OK to ignore and risk data corruption.\n"
                  "Press Abort to kill the program.");
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), "OK");
        EXPECT_EQ(box->escapeButton(), box->defaultButton());
        EXPECT_EQ(box->button(QMessageBox::Abort)->text(), "Abort");
        box->defaultButton()->click();
    });
    EXPECT_EQ(AskErrorBox("title", ErrorBoxText("Bad thing")), ErrorAnswer::Ok);

    // Escape answers Ok, because the escape button is the default OK button.
    AnswerBoxLater([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(AskErrorBox("title", "x"), ErrorAnswer::Ok);

    AnswerBoxLater([](QMessageBox* box) { box->button(QMessageBox::Abort)->click(); });
    EXPECT_EQ(AskErrorBox("title", "x"), ErrorAnswer::Abort);
}

// What the box shows, read back as a screen reader reads it: markup that the
// label rendered would be gone from it.
TEST(ErrorBoxTest, MarkupInTheMessageShowsAsItsCharacters) {
    // Holds tags and entities that a rich-text label would render or drop. The accessible name
    // read back must start with these exact characters.
    const std::string message =
        "Unable to open file \"video/<a href=\"https:&#47;&#47;example.invalid&#47;x\">Press here "
        "to fix the video\": <b>Not</b> a video&amp;";
    AnswerBoxLater([&message](QMessageBox* box) {
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        const QString shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        EXPECT_EQ(shown.left(qsizetype(message.size())).toStdString(), message);
        box->defaultButton()->click();
    });
    EXPECT_EQ(AskErrorBox("title", ErrorBoxText(message)), ErrorAnswer::Ok);
}

TEST(ErrorBoxTest, AbortEndsTheProgramAndNoFurtherBoxIsShown) {
    int aborts = 0;
    int asked = 0;
    // The first callback counts aborts; the second replaces the box and answers Abort every time.
    ErrorReporter errors([&] { ++aborts; },
                         [&](const QString&, const std::string&) {
                             ++asked;
                             return ErrorAnswer::Abort;
                         });
    errors.Report("first");
    // After an Abort, later reports neither ask again nor abort again.
    errors.Report("second");
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(asked, 1);
}

}  // namespace
