#include "app/paint_threads_ahead.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <system_error>

namespace {

// Qt shares out a fill among its painting threads in bands of 64 lines, and
// paints a gradient across the lines without them: a gradient along each of
// 1,024 short lines keeps every thread busy, in 64 KiB of memory.
void PaintGradientInBands() {
    QImage lines(16, 1024, QImage::Format_RGB32);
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
