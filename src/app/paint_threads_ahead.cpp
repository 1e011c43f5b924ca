#include "app/paint_threads_ahead.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <system_error>

namespace {

// Qt shares out a fill among its painting threads in bands of 64 lines, and
// paints a gradient across the lines without them: a gradient along short
// lines, a band for each thread Qt may start (as many as the machine has
// cores), starts them all, in 4 KiB per band.
void PaintGradientInBands() {
    constexpr int kBandLines = 64;
    constexpr int kMostBands = 256;
    const int bands = std::clamp(QThread::idealThreadCount(), 2, kMostBands);
    QImage lines(16, bands * kBandLines, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, lines.width(), 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    QPainter painter(&lines);
    painter.fillRect(lines.rect(), gradient);
}

}  // namespace

PaintThreadsAhead::PaintThreadsAhead() {
    // Qt does not share out the painting of a thread of its own pools: this
    // one is a plain thread. Without it, Qt starts its threads at the first
    // paint, as it would anyway.
    try {
        painter_ = std::thread(PaintGradientInBands);
    } catch (const std::system_error&) {
    }
}

PaintThreadsAhead::~PaintThreadsAhead() {
    Wait();
}

void PaintThreadsAhead::Wait() {
    if (painter_.joinable()) {
        painter_.join();
    }
}
