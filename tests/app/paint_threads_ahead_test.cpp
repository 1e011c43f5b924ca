#include "app/paint_threads_ahead.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <filesystem>
#include <iterator>

namespace {

std::ptrdiff_t ThreadsOfThisProcess() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
}

// The text pane's scroll bar is painted with such gradients.
void PaintAGradientAsTheWindowDoes() {
    QImage pane(640, 215, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, pane.width(), 0);
    gradient.setColorAt(0, Qt::lightGray);
    gradient.setColorAt(1, Qt::darkGray);
    QPainter painter(&pane);
    painter.fillRect(pane.rect(), gradient);
}

// Whatever number of threads Qt paints with on this machine, they are started
// ahead: the window thread's first gradient starts none.
TEST(PaintThreadsAheadTest, TheWindowsFirstGradientStartsNoThread) {
    PaintThreadsAhead ahead;
    ahead.Wait();
    const std::ptrdiff_t before = ThreadsOfThisProcess();
    PaintAGradientAsTheWindowDoes();
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace
