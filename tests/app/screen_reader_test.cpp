/*
 * Checks that the player can be used from the keyboard and by screen readers. The error box,
 * answered from keys alone, must be an alert: its focus starts on OK, Tab moves it to Abort, and
 * Space or Return picks the focused button. The main window's controls must expose the names and
 * roles that a screen reader announces.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/error_box.h"
#include "support/window_rig.h"

namespace {

// Answers the next modal box from the keyboard alone.
void KeysIntoTheNextBox(std::function<void(QMessageBox&)> keys) {
    // The timer fires while AskErrorBox below is still waiting for its answer, which is why the
    // keys are scheduled before that call; 50 ms leaves time for the box to become the active
    // modal widget.
    QTimer::singleShot(50, [keys] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        keys(*box);
    });
}

TEST(ErrorBoxKeyboard, IsAnAlertWhoseButtonsTheKeyboardReaches) {
    KeysIntoTheNextBox([](QMessageBox& box) {
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(&box);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QAbstractButton* abort = box.button(QMessageBox::Abort);
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        EXPECT_EQ(box.focusWidget(), ok) << "the focus starts on OK";
        QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(box.focusWidget(), abort) << "Tab moves to Abort";
        QTest::keyClick(abort, Qt::Key_Space);
    });
    // Space on Abort must come back from AskErrorBox as ErrorAnswer::Abort.
    EXPECT_EQ(AskErrorBox("title", "x"), ErrorAnswer::Abort);

    KeysIntoTheNextBox([](QMessageBox& box) {
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        // Nothing moved the focus off OK in this box, so Return must give Ok.
        QTest::keyClick(box.focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(AskErrorBox("title", "x"), ErrorAnswer::Ok);
}

class ScreenReaderTest : public testing::Test, public WindowRig {};

TEST_F(ScreenReaderTest, ControlsHaveNamesAndRoles) {
    Start("[dialog0]\nmessage=hello\n");
    const auto roleOf = [](QWidget& widget) {
        return QAccessible::queryAccessibleInterface(&widget)->role();
    };
    EXPECT_EQ(Input().accessibleName(), "Command");
    EXPECT_EQ(roleOf(Input()), QAccessible::EditableText);
    EXPECT_EQ(Access().TextPane().accessibleName(), "Story");
    EXPECT_EQ(Access().PictureView().accessibleName(), "Picture");
    EXPECT_EQ(roleOf(Access().PictureView()), QAccessible::Graphic);
    EXPECT_EQ(Access().Splitter().accessibleName(), "Picture and story");
}

}  // namespace
