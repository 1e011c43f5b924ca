/*
 * Finds the largest rectangle with the picture's proportions that fits in the pane, centred, and
 * scales the picture to that size.
 */
#include "app/picture_fit.h"

QRect FittedPictureRect(QSize pane, QSize picture) {
    // The values are widened to 64 bits so that the products below cannot overflow int.
    const qint64 paneWidth = pane.width();
    const qint64 paneHeight = pane.height();
    const qint64 pictureWidth = picture.width();
    const qint64 pictureHeight = picture.height();
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return QRect();
    }
    qint64 drawnWidth = paneWidth;
    // A 640x400 pane and an 800x600 picture give a height of 480, which is too tall. The height
    // becomes 400 and the width 533, at (53, 0).
    qint64 drawnHeight = (paneWidth * pictureHeight) / pictureWidth;
    if (drawnHeight > paneHeight) {
        drawnHeight = paneHeight;
        drawnWidth = (paneHeight * pictureWidth) / pictureHeight;
    }
    if (drawnWidth <= 0 || drawnHeight <= 0) {
        return QRect();
    }
    return QRect(int((paneWidth - drawnWidth) / 2), int((paneHeight - drawnHeight) / 2),
                 int(drawnWidth), int(drawnHeight));
}

QImage ScaledForDrawing(const QImage& picture, QSize drawn) {
    return picture.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
