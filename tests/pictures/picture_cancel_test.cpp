/*
 * Tests that LoadPictureFile, given a CalledOff callback, stops with std::runtime_error when the
 * callback returns true at any of its calls, for each picture format. Each row builds an
 * incompressible picture in its format and writes it to a temp folder. It loads the file once with
 * a callback that never calls off, to count the calls. It then reloads, calling off at call 1, 2
 * and so on, up to that count or 40.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "pictures/picture_loader.h"
#include "support/picture_fixtures.h"
#include "support/table_rows.h"
#include "support/temp_folder.h"

namespace {

// Noise does not compress, so that each file takes many reads to decode.
QImage NoisePicture(int width, int height, QImage::Format format) {
    // A fixed seed makes the same bytes on every run, so the call count and each call-off point
    // repeat from run to run.
    QImage picture(width, height, format);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, random.generate() | 0xff000000u);
        }
    }
    return picture;
}

// make is a function, so each file is encoded only when its row runs.
struct CancelCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> make;
};

class PictureCancelTest : public testing::TestWithParam<CancelCase> {};

// A decode called off at any of its reads raises, and no decoder meets a
// read error on the way: under AddressSanitizer a decoder that mishandles it
// (libtiff writing before its buffer) fails here.
TEST_P(PictureCancelTest, CalledOffAtEachReadRaisesCleanly) {
    TempFolder folder;
    const QString path =
        QString::fromStdString(folder.Write(GetParam().fileName, View(GetParam().make())).string());

    // The first load must succeed and counts how often the callback is asked. At least two calls
    // leave a point to call off before the last call.
    int reads = 0;
    const QImage whole = LoadPictureFile(path, CalledOff([&reads] {
                                             ++reads;
                                             return false;
                                         }));
    ASSERT_FALSE(whole.isNull());
    ASSERT_GE(reads, 2) << "too small a file to call its decode off midway";

    constexpr int kMostReadsTried = 40;
    // Capped so that a file needing many calls costs at most 40 reloads. With 120 counted calls,
    // loads are called off at calls 1 through 40 only.
    for (int calledOffAt = 1; calledOffAt <= std::min(reads, kMostReadsTried); ++calledOffAt) {
        int asked = 0;
        // asked restarts at zero for each load. The callback answers true from the calledOffAt-th
        // call on, so every later call also sees the decode called off.
        const CalledOff calledOff = [&asked, calledOffAt] { return ++asked >= calledOffAt; };
        EXPECT_THROW(LoadPictureFile(path, calledOff), std::runtime_error)
            << "called off at read " << calledOffAt << " of " << reads;
    }
}

// Each row's name labels its test. Most files come from EncodedPicture of a noise picture; cur and
// gif are made otherwise.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PictureCancelTest,
    testing::Values(
        CancelCase{
            "png", "noise.png",
            [] { return EncodedPicture(NoisePicture(256, 256, QImage::Format_ARGB32), "png"); }},
        CancelCase{
            "xpm", "noise.xpm",
            [] { return EncodedPicture(NoisePicture(64, 64, QImage::Format_RGB32), "xpm"); }},
        CancelCase{
            "bmp", "noise.bmp",
            [] { return EncodedPicture(NoisePicture(256, 256, QImage::Format_RGB32), "bmp"); }},
        CancelCase{"cur", "noise.cur",
                   [] {
                       // cur bytes are made from an ico encoding by CursorFromIcon.
                       return CursorFromIcon(
                           EncodedPicture(NoisePicture(128, 128, QImage::Format_ARGB32), "ico"));
                   }},
        CancelCase{
            "ico", "noise.ico",
            [] { return EncodedPicture(NoisePicture(128, 128, QImage::Format_ARGB32), "ico"); }},
        CancelCase{
            "icns", "noise.icns",
            [] { return EncodedPicture(NoisePicture(256, 256, QImage::Format_ARGB32), "icns"); }},
        CancelCase{
            "jpeg", "noise.jpg",
            [] { return EncodedPicture(NoisePicture(512, 512, QImage::Format_RGB32), "jpeg"); }},
        // With an alpha channel Qt's TIFF decoder reads through
        // TIFFReadRGBAImageOriented, as for the demo's TIFF.
        CancelCase{
            "tiff", "noise.tiff",
            [] { return EncodedPicture(NoisePicture(256, 256, QImage::Format_ARGB32), "tiff"); }},
        CancelCase{"gif", "noise.gif",
                   [] {
                       // The GIF is made by ConvertToGif from command-line style arguments for a
                       // 256 by 256 noise picture, not from NoisePicture.
                       return ConvertToGif({"-size", "256x256", "xc:gray", "+noise", "Random"});
                   }},
        CancelCase{
            "ppm", "noise.ppm",
            [] { return EncodedPicture(NoisePicture(256, 256, QImage::Format_RGB32), "ppm"); }}),
    RowNamed());

}  // namespace
