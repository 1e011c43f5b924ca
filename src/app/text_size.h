#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;

// The size of the text pane's font in pixels, and the input line's one pixel
// smaller, as at the design size (16 and 15 px); the reader makes it larger
// in steps of 2 px up to four times the design size.
class TextSize {
  public:
    static constexpr int kDesignPx = 16;
    static constexpr int kLargestPx = 4 * kDesignPx;
    static constexpr int kStepPx = 2;

    // A size outside kDesignPx to kLargestPx is taken as the nearest of them.
    explicit TextSize(int textPanePx = kDesignPx);

    int TextPanePx() const { return textPanePx_; }
    int InputPx() const { return textPanePx_ - 1; }
    // The input line is 25 px high at its design font of 15 px and grows with
    // its font.
    int InputHeight() const { return InputPx() + 10; }

    TextSize Larger() const { return TextSize(textPanePx_ + kStepPx); }
    TextSize Smaller() const { return TextSize(textPanePx_ - kStepPx); }

    bool operator==(const TextSize&) const = default;

  private:
    int textPanePx_;
};

// Ctrl and plus, Ctrl and minus and Ctrl and 0 on the window: the text pane's
// and the input line's fonts larger, smaller, and their design size again.
// The input line's height follows its font; what it gains the picture pane
// gives up.
class TextSizeKeys : public QObject {
    Q_OBJECT
  public:
    TextSizeKeys(QWidget& window, QPlainTextEdit& textPane, QLineEdit& input, TextSize start);

    TextSize Current() const { return current_; }
    void Apply(TextSize size);

  private:
    QPlainTextEdit& textPane_;
    QLineEdit& input_;
    TextSize current_;
};
