/*
 * A widget that holds one full picture and a copy scaled to the rectangle it fills. The copy is
 * made again during painting, and only when the size needed changes.
 */
#include "app/picture_pane.h"

#include <QPainter>
#include <QSizePolicy>
#include <utility>

#include "app/picture_fit.h"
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

void PicturePane::ShowPicture(QImage picture, QImage scaled) {
    picture_ = std::move(picture);
    scaled_ = std::move(scaled);
    update();
}

QRect PicturePane::PictureRect() const {
    return FittedPictureRect(size(), picture_.size());
}

void PicturePane::paintEvent(QPaintEvent*) {
    const QRect target = PictureRect();
    if (target.isEmpty()) {
        return;
    }
    // A copy handed in by ShowPicture, or kept from the last paint, is reused when its size equals
    // the fitted rectangle's. For example, a 4:3 picture in an 800x600 pane fills 800x600; after a
    // resize to 1000x600 it still fills 800x600, offset by 100, so no scaling is done.
    if (scaled_.size() != target.size()) {
        scaled_ = ScaledForDrawing(picture_, target.size());
    }
    QPainter painter(this);
    painter.drawImage(target.topLeft(), scaled_);
}
