/*
 * Checks that Ctrl with plus, equals, minus or 0 resizes the story text pane and the command line
 * together, and that the TextSize value steps and clamps its sizes. Each KeysRow presses its keys
 * into the command line of a window started through WindowRig. The test then checks both font
 * sizes and the pane geometry, and that the keys neither typed text nor ran a command. The last
 * test applies the largest size and shrinks the window to its minimum.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <string>
#include <vector>

#include "app/text_size.h"
#include "support/table_rows.h"
#include "support/window_rig.h"

namespace {

// One case: the keys pressed in order, and the pixel sizes the text pane and command line fonts
// must then have.
struct KeysRow {
    const char* name;
    std::vector<QKeyCombination> keys;
    int textPanePx;
    int inputPx;
};

constexpr QKeyCombination kLarger(Qt::ControlModifier, Qt::Key_Plus);
constexpr QKeyCombination kLargerShifted(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Plus);
constexpr QKeyCombination kLargerEquals(Qt::ControlModifier, Qt::Key_Equal);
constexpr QKeyCombination kSmaller(Qt::ControlModifier, Qt::Key_Minus);
constexpr QKeyCombination kDesign(Qt::ControlModifier, Qt::Key_0);

class TextSizeKeysTest : public testing::TestWithParam<KeysRow>, public WindowRig {};

TEST_P(TextSizeKeysTest, ChangeBothFontsAndTheInputLinesHeight) {
    Start("[dialog0]\nmessage=hello\n");
    for (const QKeyCombination key : GetParam().keys) {
        QTest::keyClick(&Input(), key.key(), key.keyboardModifiers());
    }
    QApplication::processEvents();
    // QFontInfo reports the font actually resolved, not only the size that was requested.
    EXPECT_EQ(QFontInfo(Access().TextPane().font()).pixelSize(), GetParam().textPanePx);
    EXPECT_EQ(QFontInfo(Input().font()).pixelSize(), GetParam().inputPx);
    EXPECT_TRUE(QFontInfo(Input().font()).bold());
    // The input line grows with its font; the text pane keeps its height and
    // the picture pane gives up what the input line takes.
    const int inputHeight = 25 + GetParam().inputPx - 15;
    // For a 17 pixel input font the line is 27 high and starts at 646 - 27 = 619, which leaves the
    // picture pane 646 - 27 - 215 - 6 = 398.
    EXPECT_EQ(Input().geometry(), QRect(0, 646 - inputHeight, 640, inputHeight));
    EXPECT_EQ(Access().TextPane().height(), 215);
    EXPECT_EQ(Access().PictureView().height(), 646 - inputHeight - 215 - 6);
    EXPECT_EQ(Input().text(), "") << "the keys type nothing";
    EXPECT_EQ(Shown(), "hello\n\n\n\n\n\n") << "and are no commands";
}

std::vector<QKeyCombination> Times(int count, QKeyCombination key) {
    return std::vector<QKeyCombination>(static_cast<std::size_t>(count), key);
}

// Each larger step adds 2 pixels: three presses take the pane from 16 to 22, while thirty presses
// stop at 64.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextSizeKeysTest,
    testing::Values(KeysRow{"no key keeps the design sizes", {}, 16, 15},
                    KeysRow{"Ctrl and plus", {kLarger}, 18, 17},
                    KeysRow{"Ctrl Shift and plus", {kLargerShifted}, 18, 17},
                    KeysRow{"Ctrl and equals", {kLargerEquals}, 18, 17},
                    KeysRow{"three larger", Times(3, kLarger), 22, 21},
                    KeysRow{"larger then smaller", {kLarger, kLarger, kSmaller}, 18, 17},
                    KeysRow{"smaller stops at the design size", {kSmaller, kSmaller}, 16, 15},
                    KeysRow{"larger stops at four times the design size", Times(30, kLarger), 64,
                            63},
                    KeysRow{"Ctrl and 0 goes back", {kLarger, kLarger, kDesign}, 16, 15}),
    RowNamed{});

// Sizes outside 16..64 are clamped, both when constructed and when stepped: 63 + 2 gives 64, and
// 17 - 2 gives 16.
TEST(TextSize, StepsAndBounds) {
    EXPECT_EQ(TextSize().TextPanePx(), 16);
    EXPECT_EQ(TextSize().InputPx(), 15);
    EXPECT_EQ(TextSize().InputHeight(), 25);
    EXPECT_EQ(TextSize(17).Larger().TextPanePx(), 19);
    EXPECT_EQ(TextSize(63).Larger().TextPanePx(), 64);
    EXPECT_EQ(TextSize(17).Smaller().TextPanePx(), 16);
    EXPECT_EQ(TextSize(8).TextPanePx(), 16);
    EXPECT_EQ(TextSize(100).TextPanePx(), 64);
}

class TextSizeWindowTest : public testing::Test, public WindowRig {};

TEST_F(TextSizeWindowTest, TheSmallestWindowHoldsAtTheLargestText) {
    Start("[dialog0]\nmessage=hello\n");
    // At the largest size the input line is 25 + 63 - 15 = 73 high. After resize(100, 100) the
    // window is still 640 by 400, so the picture pane keeps 400 - 73 - 215 - 6 = 106.
    form->TextSizes().Apply(TextSize(TextSize::kLargestPx));
    form->resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(640, 400));
    EXPECT_EQ(Input().height(), 73);
    EXPECT_EQ(Access().TextPane().height(), 215);
    EXPECT_EQ(Access().PictureView().height(), 400 - 73 - 215 - 6);
}

}  // namespace
