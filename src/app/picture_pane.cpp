#include "app/picture_pane.h"

#include <QPainter>
#include <QSizePolicy>
#include <utility>

#include "pictures/picture_loader.h"

PicturePane::PicturePane(QWidget* parent) : QWidget(parent) {
    // The bars around the picture are left unpainted so that the window's
    // background shows through them.
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PicturePane::LoadPicture(const QString& path) {
    ShowPicture(LoadPictureFile(path));
}

void PicturePane::ShowPicture(QImage picture) {
    picture_ = std::move(picture);
    scaled_ = QImage();
    update();
}

QRect PicturePane::PictureRect() const {
    const qint64 paneWidth = width();
    const qint64 paneHeight = height();
    const qint64 pictureWidth = picture_.width();
    const qint64 pictureHeight = picture_.height();
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return QRect();
    }
    qint64 drawnWidth = paneWidth;
    qint64 drawnHeight = (paneWidth * pictureHeight) / pictureWidth;
    if (drawnHeight > paneHeight) {
        drawnHeight = paneHeight;
        drawnWidth = (paneHeight * pictureWidth) / pictureHeight;
    }
    if (drawnWidth == 0 || drawnHeight == 0) {
        return QRect();
    }
    return QRect(int((paneWidth - drawnWidth) / 2), int((paneHeight - drawnHeight) / 2),
                 int(drawnWidth), int(drawnHeight));
}

void PicturePane::paintEvent(QPaintEvent*) {
    const QRect target = PictureRect();
    if (target.isEmpty()) {
        return;
    }
    if (scaled_.size() != target.size()) {
        scaled_ = picture_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(this);
    painter.drawImage(target.topLeft(), scaled_);
}
