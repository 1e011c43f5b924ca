#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Where a picture of this size is drawn in a pane of that size: the largest
// rectangle that fits with the picture's aspect ratio kept (integer
// arithmetic, truncating), centred; empty when nothing is drawn.
QRect FittedPictureRect(QSize pane, QSize picture);

// The picture scaled to the size it is drawn at, with the filter the pane
// draws with.
QImage ScaledForDrawing(const QImage& picture, QSize drawn);
