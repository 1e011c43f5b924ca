/*
 * Tests which files LoadPictureFile accepts and the exact message of each refusal, and how
 * PictureExtension splits off an extension. The fixture works inside a temp folder, so relative
 * names resolve there. It encodes one 32 by 32 red picture in several formats for each test. The
 * tests show the rules: a registered extension, in any case, picks the decoder; a name without one
 * is recognised by its leading bytes. Unregistered extensions, files that cannot be opened and
 * pictures past a size limit are refused with fixed messages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <string>
#include <vector>

#include "pictures/picture_loader.h"
#include "support/colour_near.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace {

// The message LoadPictureFile raises, or "" when the picture loads.
std::string LoadError(const std::string& name) {
    // An empty result stands for success, so tests compare messages directly. Only
    // std::runtime_error is caught; anything else escapes into the test.
    try {
        LoadPictureFile(QString::fromStdString(name));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// A throw records a failure but returns a null image, so a loop over cases goes on to the next
// one.
QImage LoadOrFail(const std::string& name) {
    try {
        return LoadPictureFile(QString::fromStdString(name));
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << name << " raised: " << error.what();
    }
    return QImage();
}

const QColor red(200, 40, 40);
const QColor grey(90, 90, 90);

class PictureLoaderTest : public ::testing::Test {
  protected:
    // WorkIn makes every relative name, such as "room.png", resolve inside the temp folder.
    void SetUp() override { folder.WorkIn(); }
    void Write(const std::string& name, const QByteArray& bytes) {
        folder.Write(name, View(bytes));
    }

    TempFolder folder;
    const QImage redPicture = SolidPicture(32, 32, red);
    const QByteArray png = EncodedPicture(redPicture, "png");
    const QByteArray jpeg = EncodedPicture(redPicture, "jpeg");
    const QByteArray bmp = EncodedPicture(redPicture, "bmp");
    const QByteArray ico = EncodedPicture(redPicture, "ico");
    const QByteArray ppm = EncodedPicture(redPicture, "ppm");
};

// JPEG rows allow a tolerance of 8 because that encoding is lossy; every other row must match
// exactly. The pbm row uses black, and "old.icns" decodes to 16 by 16.
TEST_F(PictureLoaderTest, LoadsEveryRegisteredExtensionWhateverItsCase) {
    struct Case {
        std::string name;
        QByteArray bytes;
        QSize size;
        QColor colour;
        int tolerance;
    };
    const QSize icon(32, 32);
    const QByteArray tiff = EncodedPicture(redPicture, "tiff");
    const QByteArray gif = SolidGif(32, 32, red);
    const std::vector<Case> cases = {
        {"room.png", png, icon, red, 0},
        {"room.xpm", EncodedPicture(redPicture, "xpm"), icon, red, 0},
        {"room.bmp", bmp, icon, red, 0},
        {"room.cur", CursorFromIcon(ico), icon, red, 0},
        {"room.ico", ico, icon, red, 0},
        {"room.icns", EncodedPicture(redPicture, "icns"), icon, red, 0},
        {"old.icns", LegacyIcns(red), QSize(16, 16), red, 0},
        {"wrapped.ico", IconWrapping(png, 1), icon, red, 0},
        {"room.jpeg", jpeg, icon, red, 8},
        {"room.jpg", jpeg, icon, red, 8},
        {"room.jpe", jpeg, icon, red, 8},
        {"room.jfif", jpeg, icon, red, 8},
        {"room.tif", tiff, icon, red, 0},
        {"room.tiff", tiff, icon, red, 0},
        {"room.gif", gif, icon, red, 0},
        {"room.pbm", EncodedPicture(SolidPicture(32, 32, Qt::black), "pbm"), icon, Qt::black, 0},
        {"room.pgm", EncodedPicture(SolidPicture(32, 32, grey), "pgm"), icon, grey, 0},
        {"room.ppm", ppm, icon, red, 0},
        // One decoder serves the three any-map kinds, so colour data under .pbm stays colour.
        {"colour.pbm", ppm, icon, red, 0},
        {"Room.PNG", png, icon, red, 0},
        {"room.Jpg", jpeg, icon, red, 8},
        {"a.b.jpeg", jpeg, icon, red, 8},
        {"scene.TiFf", tiff, icon, red, 0},
        {"pictures/hall.GIF", gif, icon, red, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        const QImage picture = LoadOrFail(c.name);
        EXPECT_EQ(picture.size(), c.size);
        // The pixel is read only when the picture loaded, since a null picture has no pixels; the
        // size check above already failed that case.
        if (!picture.isNull()) {
            const QColor centre = picture.pixelColor(c.size.width() / 2, c.size.height() / 2);
            EXPECT_TRUE(Near(centre, c.colour, c.tolerance)) << centre.name().toStdString();
        }
    }
}

// ".hidden" and "ends-in-dot." have an empty extension, so they are recognised by content like any
// name without a dot.
TEST_F(PictureLoaderTest, NamesWithoutExtensionLoadByContent) {
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"title", png},
        {"sprite", EncodedPicture(redPicture, "xpm")},
        {"map", bmp},
        {"photo", jpeg},
        {"scan", EncodedPicture(redPicture, "tiff")},
        {"scene", SolidGif(32, 32, red)},
        {"plain", ppm},
        {"pictures/.hidden", png},
        {"ends-in-dot.", jpeg},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Write(name, bytes);
        EXPECT_EQ(LoadOrFail(name).size(), QSize(32, 32));
    }
}

// Files of leading bytes only: a recognised format gets as far as its decoder,
// which reports in its own words; anything else is an unknown format.
TEST_F(PictureLoaderTest, ContentTestsWithoutExtension) {
    // A recognised row must fail with its decoder's own message, not the unknown-format one. Rows
    // one byte off, cut short or of another variant are not recognised. A BMP header is recognised
    // at 14 bytes but not at 13. Icon, cursor and icns files are never recognised by content.
    struct Case {
        std::string name;
        QByteArray bytes;
        bool recognised;
    };
    const std::vector<Case> cases = {
        {"png", QByteArray("\x89PNG\r\n\x1a\n", 8), true},
        {"png-one-byte-off", QByteArray("\x89PNG\r\n\x1a\x0b", 8), false},
        {"xpm", "/* XPM */", true},
        {"xpm-cut", "/* XPM *", false},
        {"bmp-14-bytes", "BM" + QByteArray(12, '\0'), true},
        {"bmp-13-bytes", "BM" + QByteArray(11, '\0'), false},
        {"jpeg", QByteArray("\xff\xd8", 2), true},
        {"jpeg-end-marker", QByteArray("\xff\xd9", 2), false},
        {"tiff-intel", QByteArray("II\x2a\0\x08\0\0\0", 8), true},
        {"tiff-motorola", QByteArray("MM\0\x2a\0\0\0\x08", 8), true},
        {"tiff-zero-offset", QByteArray("II\x2a\0\0\0\0\0", 8), false},
        {"tiff-mixed-order", QByteArray("II\0\x2a\0\0\0\x08", 8), false},
        {"tiff-short", QByteArray("MM\0\x2a\0\0", 6), false},
        {"gif87", "GIF87a", true},
        {"gif89", "GIF89a", true},
        {"gif88", "GIF88a", false},
        {"pnm-p1", "P1", true},
        {"pnm-p6", "P6", true},
        {"pnm-p0", "P0", false},
        {"pnm-p7", "P7", false},
        {"icon", ico, false},
        {"cursor", CursorFromIcon(ico), false},
        {"apple-icon", EncodedPicture(redPicture, "icns"), false},
        {"text", "just some words", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        const std::string error = LoadError(c.name);
        if (c.recognised) {
            EXPECT_FALSE(error.empty());
            EXPECT_NE(error, "Unknown picture format");
        } else {
            EXPECT_EQ(error, "Unknown picture format");
        }
    }
}

// The extension must match a registered one as a whole: "x.PNGX" and "x.gif~" are refused even
// though they begin like registered extensions.
TEST_F(PictureLoaderTest, UnregisteredExtensionsAreRefusedWhateverTheFileHolds) {
    for (const std::string name : {"x.webp", "x.tga", "x.svg", "x.PNGX", "x.jp", "x.gif~"}) {
        SCOPED_TRACE(name);
        Write(name, png);
        EXPECT_EQ(LoadError(name), "Unknown picture extension");
    }
}

// Each message quotes the name as given and then the system's reason. A directory, even one named
// "folder.png", and a FIFO are refused at open, before any decoder runs.
TEST_F(PictureLoaderTest, FilesThatCannotBeOpenedGiveTheSystemsReason) {
    std::filesystem::create_directory(folder.Path() / "pictures");
    std::filesystem::create_directory(folder.Path() / "folder.png");
    ASSERT_EQ(mkfifo((folder.Path() / "pipe.png").c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pictures/", "Unable to open file \"pictures/\": Is a directory"},
        {"folder.png", "Unable to open file \"folder.png\": Is a directory"},
        {"pictures/missing.png",
         "Unable to open file \"pictures/missing.png\": No such file or directory"},
        // The file is opened before its extension is looked at.
        {"pictures/missing.webp",
         "Unable to open file \"pictures/missing.webp\": No such file or directory"},
        {"missing", "Unable to open file \"missing\": No such file or directory"},
        {"pipe.png", "Unable to open file \"pipe.png\": Not a regular file"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadError(name), message);
    }
}

// Each file holds content another format would recognise, yet the extension's decoder is used and
// refuses it with "Wrong image format".
TEST_F(PictureLoaderTest, ExtensionAloneChoosesTheDecoder) {
    // Content that another format recognises.
    const std::vector<std::pair<std::string, QByteArray>> otherFormat = {
        {"photo.png", jpeg}, {"photo.gif", png}, {"photo.ico", png},
        {"photo.tif", bmp},  {"photo.xpm", ppm}, {"photo.icns", SolidGif(32, 32, red)},
        {"photo.pgm", jpeg}, {"photo.cur", bmp},
    };
    for (const auto& [name, bytes] : otherFormat) {
        SCOPED_TRACE(name);
        Write(name, bytes);
        EXPECT_EQ(LoadError(name), "Wrong image format");
    }
    // Icons are never recognised by content, so the decoder speaks for itself.
    const std::vector<std::pair<std::string, QByteArray>> unrecognised = {
        {"icon.png", ico},
        {"words.jpg", "not a picture at all"},
        {"broken.png", png.left(40)},
    };
    // Content that no format recognises reaches the chosen decoder, which then fails with its own
    // message.
    for (const auto& [name, bytes] : unrecognised) {
        SCOPED_TRACE(name);
        Write(name, bytes);
        const std::string error = LoadError(name);
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error, "Wrong image format");
    }
}

// A zero-byte file with a registered extension loads as a null picture instead of raising, so
// LoadOrFail records no failure.
TEST_F(PictureLoaderTest, ZeroByteFileWithKnownExtensionIsAnEmptyPicture) {
    for (const std::string extension : {"png", "xpm", "bmp", "cur", "ico", "icns", "jpeg", "jpg",
                                        "jpe", "jfif", "tif", "tiff", "gif", "pbm", "pgm", "ppm"}) {
        const std::string name = "empty." + extension;
        SCOPED_TRACE(name);
        Write(name, "");
        EXPECT_TRUE(LoadOrFail(name).isNull());
    }
}

TEST_F(PictureLoaderTest, AnimatedGifGivesItsFirstFrame) {
    Write("anim.gif", AnimatedGif(20, 10, Qt::green, Qt::blue));
    // A separate reader confirms the file really holds two frames, so the check below shows the
    // first frame was picked.
    QImageReader frames("anim.gif", "gif");
    ASSERT_EQ(frames.imageCount(), 2);
    const QImage picture = LoadOrFail("anim.gif");
    ASSERT_EQ(picture.size(), QSize(20, 10));
    EXPECT_EQ(picture.pixelColor(10, 5), QColor(Qt::green));
}

TEST_F(PictureLoaderTest, JpegKeepsItsStoredOrientation) {
    Write("turned.jpg", JpegAskingForRotation(SolidPicture(40, 20, red)));
    // A reader that applies the stored orientation gives 20 by 40, but LoadPictureFile returns the
    // stored 40 by 20.
    QImageReader viewer("turned.jpg", "jpeg");
    viewer.setAutoTransform(true);
    ASSERT_EQ(viewer.read().size(), QSize(20, 40));
    EXPECT_EQ(LoadOrFail("turned.jpg").size(), QSize(40, 20));
}

TEST_F(PictureLoaderTest, PicturesBeyondTheAllocationLimitAreRefused) {
    // The declared size is refused before any pixels are decoded, also when the PNG is wrapped in
    // an icon or a cursor.
    const QByteArray huge = PngDeclaring(100000, 100000);
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"huge.png", huge},
        {"huge.ico", IconWrapping(huge, 1)},
        {"huge.cur", IconWrapping(huge, 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Write(name, bytes);
        EXPECT_EQ(LoadError(name), "Picture too large: 100000 x 100000 pixels");
    }
    QByteArray gif = SolidGif(32, 32, red);
    // Overwrites the GIF header's two 16-bit side fields with their highest value, so the file
    // declares 65535 by 65535.
    gif.replace(6, 4, QByteArray("\xff\xff\xff\xff", 4));
    Write("huge.gif", gif);
    EXPECT_EQ(LoadError("huge.gif"), "Picture too large: 65535 x 65535 pixels");
    // The any-map decoder refuses sides over 32767 pixels by itself.
    Write("huge.ppm", "P6\n30000 30000\n255\n");
    // 30000 stays under that decoder's own side limit, so this refusal comes from the loader's
    // limit: 30000 × 30000 × 4 bytes is about 3.6 GB.
    EXPECT_EQ(LoadError("huge.ppm"), "Picture too large: 30000 x 30000 pixels");
    // Just past 128 MB at four bytes a pixel.
    Write("wide.png", PngDeclaring(4097, 8192));
    // 4097 × 8192 × 4 = 134,254,592 bytes, just over 134,217,728. At 4096 × 8192 the picture would
    // fit exactly.
    EXPECT_EQ(LoadError("wide.png"), "Picture too large: 4097 x 8192 pixels");
}

// Only a slash separates here: after "x\" comes the extension, which then
// decides the format as for any other name.
TEST_F(PictureLoaderTest, ABackslashBeforeTheExtensionLeavesTheExtensionInCharge) {
    Write("pictures/x\\.png", png);
    EXPECT_EQ(LoadOrFail("pictures/x\\.png").size(), QSize(32, 32));
    // JPEG content under a .png name is refused as the wrong format, so the extension after the
    // backslash chose the PNG decoder.
    Write("pictures/y\\.png", jpeg);
    EXPECT_EQ(LoadError("pictures/y\\.png"), "Wrong image format");
}

// The extension is the text after the last dot that follows the last slash. A dot that opens the
// file name, as in ".hidden", gives none, but in "..name" the last dot is not first, so the result
// is "name". A trailing dot gives an empty extension.
TEST(PictureExtension, IsTheTextAfterTheLastDotOfTheFileName) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"a.b.c", "c"},
        {"Room.PNG", "PNG"},
        {"pictures/a.b.jpeg", "jpeg"},
        {"pictures\\hall.gif", "gif"},
        {".hidden", ""},
        {"pictures/.hidden", ""},
        {"dir.x/file", ""},
        // A backslash does not separate.
        {"pictures\\.hidden", "hidden"},
        {"dir.x\\file", "x\\file"},
        {"a\\.b", "b"},
        {"pictures/x\\.png", "png"},
        {"name.", ""},
        {"..name", "name"},
        {"plain", ""},
        {"", ""},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(PictureExtension(name), extension) << name.toStdString();
    }
}

}  // namespace
