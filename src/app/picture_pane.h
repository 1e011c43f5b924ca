#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// Shows one picture scaled to the largest size that fits the pane with its
// aspect ratio kept, centred, with the window's background in the bars. The
// pane's size never follows the picture.
class PicturePane : public QWidget {
    Q_OBJECT
  public:
    explicit PicturePane(QWidget* parent = nullptr);

    // Replaces the picture by the file at path; raises and keeps the old
    // picture, without repainting, when the file cannot be loaded.
    void LoadPicture(const QString& path);
    // Replaces the picture by one already decoded, with its copy scaled for
    // the pane when one was made ahead; a copy of another size than the
    // pane's next paint needs is scaled again then.
    void ShowPicture(QImage picture, QImage scaled = QImage());
    const QImage& Picture() const { return picture_; }
    // Where the picture is drawn for the pane's current size; empty when
    // nothing is drawn.
    QRect PictureRect() const;
    // The picture as last scaled for drawing; kept while the pane's size and
    // the picture stay the same.
    const QImage& ScaledPicture() const { return scaled_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    QImage scaled_;
};
