#pragma once

#include <QImage>
#include <QWidget>

// Shows one picture scaled to the largest size that fits the pane with its
// aspect ratio kept, centred, with the window's background in the bars.
class PicturePane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePane(QWidget* parent = nullptr);

    // Replaces the picture by the file at path; raises and keeps the old
    // picture when the file cannot be loaded.
    void LoadPicture(const QString& path);
    const QImage& Picture() const { return picture_; }
    // Where the picture is drawn for the pane's current size; empty when
    // nothing is drawn.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage scaled_;
};
