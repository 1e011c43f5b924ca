/*
 * Encodes images with EncodeGif and decodes them with Qt's GIF reader. The checks are that
 * pictures of up to 256 colours come back exactly and that pictures with more colours are reduced
 * to near colours.
 */
#include "gif_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSize>

namespace {

// Takes the bytes by value because QBuffer needs a non-const array. Converting to RGB32 lets the
// result compare with the RGB32 source.
QImage DecodeGif(QByteArray bytes) {
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Pictures of at most 256 colours come back pixel for pixel. Noise fills the
// code table quickly (many restarts), one flat colour makes the longest
// codes, and the odd sizes end the data mid-byte.
TEST(GifWriter, RoundTripsThroughQtsDecoder) {
    struct Case {
        const char* name;
        QSize size;
        bool noise;
    };
    const Case cases[] = {
        {"noise", {300, 200}, true},
        {"flat", {640, 400}, false},
        {"one pixel", {1, 1}, false},
        {"odd noise", {17, 3}, true},
    };
    // A fixed seed keeps the noise the same on every run.
    QRandomGenerator random(42);
    for (const Case& test : cases) {
        QImage source(test.size, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const int index = test.noise ? random.bounded(256) : 77;
                // The red channel equals the index, so each index gives a distinct colour and no
                // picture has more than 256.
                source.setPixel(x, y, qRgb(index, 255 - index, (index * 7) % 256));
            }
        }
        const QImage decoded = DecodeGif(EncodeGif(source));
        ASSERT_EQ(decoded.size(), source.size()) << test.name;
        EXPECT_EQ(decoded, source) << test.name;
    }
}

TEST(GifWriter, ReducesManyColoursToAPalette) {
    QImage source(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Every red and green pair from 0 to 255 appears, far more colours than a GIF palette
            // holds; the bright corner must still come back bright.
            source.setPixel(x, y, qRgb(x, y, (x + y) / 2));
        }
    }
    const QImage decoded = DecodeGif(EncodeGif(source));
    ASSERT_EQ(decoded.size(), source.size());
    const QRgb corner = decoded.pixel(255, 255);
    EXPECT_GT(qRed(corner), 200);
    EXPECT_GT(qGreen(corner), 200);
}

}  // namespace
