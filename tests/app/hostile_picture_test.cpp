/*
 * Feeds picture files built to break decoders through a real PicturePane, and checks that each
 * load either draws or throws a std::runtime_error with a message while the earlier picture stays.
 * The fixture's Load is the single path: it writes the bytes into a temporary working folder,
 * shows a sentinel picture, loads the file, then checks the time taken, the message and what the
 * pane holds. The tests vary only the input: declared sizes far beyond the data, truncated and
 * bit-flipped valid files, formats under another extension, empty files, and Apple icons whose
 * lengths disagree with their contents.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QImage>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/picture_pane.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace {

struct Sample {
    std::string label;
    std::string extension;
    QByteArray bytes;
};

// One small valid file of each registered format, and the variants of those
// formats whose decoders take other paths.
std::vector<Sample> ValidSamples() {
    // The same 24 by 16 picture is encoded into every format, so the samples differ only in
    // encoding.
    const QImage picture = GradientPicture(24, 16);
    const QByteArray icon = EncodedPicture(picture, "ico");
    return {
        {"png", "png", EncodedPicture(picture, "png")},
        {"xpm", "xpm", EncodedPicture(picture, "xpm")},
        {"bmp", "bmp", EncodedPicture(picture, "bmp")},
        {"cur", "cur", CursorFromIcon(icon)},
        {"ico", "ico", icon},
        {"ico-holding-png", "ico", IconWrapping(EncodedPicture(picture, "png"), 1)},
        {"icns", "icns", EncodedPicture(picture, "icns")},
        {"icns-run-length", "icns", LegacyIcns(QColor(200, 40, 40))},
        {"jpeg", "jpg", EncodedPicture(picture, "jpeg")},
        {"tiff", "tif", EncodedPicture(picture, "tiff")},
        {"gif", "gif", GradientGif(24, 16)},
        {"pbm", "pbm", EncodedPicture(picture, "pbm")},
        {"pgm", "pgm", EncodedPicture(picture, "pgm")},
        {"ppm", "ppm", EncodedPicture(picture, "ppm")},
    };
}

// Includes spellings (jpeg, jpe, jfif, tiff) that no sample uses as its extension, so every sample
// reaches those names as another format.
const std::vector<std::string> extensions = {"png",  "xpm", "bmp", "cur",  "ico", "icns",
                                             "jpeg", "jpg", "jpe", "jfif", "tif", "tiff",
                                             "gif",  "pbm", "pgm", "ppm"};

// Peak resident memory of the whole process so far. On Linux getrusage reports ru_maxrss in
// kilobytes, so dividing by 1024 gives megabytes. A peak reached by an earlier test in the same
// process also counts.
long PeakMemoryMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class HostilePictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The relative names passed to LoadPicture resolve against this temporary working folder.
        folder.WorkIn();
        folder.Write("sentinel.png", View(EncodedPicture(SolidPicture(8, 8, Qt::magenta), "png")));
        pane.resize(320, 200);
    }

    // Loads the bytes through the pane, which shows the sentinel picture before:
    // the load either succeeds and the pane draws it, or raises a message and the
    // sentinel stays. Returns the message, "" on success.
    std::string Load(const std::string& name, const QByteArray& bytes) {
        folder.Write(name, View(bytes));
        pane.LoadPicture("sentinel.png");
        // cacheKey changes when the pane's picture is replaced, so an equal key after a failure
        // shows the sentinel was kept and no partial picture was shown.
        const qint64 sentinel = pane.Picture().cacheKey();
        std::string message;
        bool failed = false;
        QElapsedTimer timer;
        timer.start();
        // Only std::runtime_error counts as a refused load; any other exception leaves Load and
        // fails the test.
        try {
            pane.LoadPicture(QString::fromStdString(name));
        } catch (const std::runtime_error& error) {
            failed = true;
            message = error.what();
        }
        // A hang guard: decoding times are for the benchmarks.
        EXPECT_LT(timer.elapsed(), 20000) << name;
        if (failed) {
            EXPECT_FALSE(message.empty()) << name;
            EXPECT_EQ(pane.Picture().cacheKey(), sentinel) << name;
        } else {
            // Drawing the pane sends the loaded picture through painting as well as decoding.
            pane.grab();
        }
        return message;
    }

    TempFolder folder;
    PicturePane pane;
};

TEST_F(HostilePictureTest, HugePicturesAreRefusedQuicklyAndWithLittleMemory) {
    // Wrapped below in two icon containers and an Apple icon, so each container's decoding path
    // meets the same oversized PNG.
    const QByteArray hugePng = PngDeclaring(100000, 100000);
    QByteArray jpeg = EncodedPicture(GradientPicture(24, 16), "jpeg");
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    // indexOf gives -1 when the marker is absent; the assert stops the test before a replace at a
    // negative offset.
    ASSERT_GE(frame, 0);
    jpeg.replace(frame + 5, 4, QByteArray("\xff\xdc\xff\xdc", 4));
    QByteArray bmp = EncodedPicture(GradientPicture(24, 16), "bmp");
    // The two little-endian 32-bit fields at offset 18 both become 100000.
    bmp.replace(18, 8, LittleEndian32(100000) + LittleEndian32(100000));
    QByteArray gif = GradientGif(24, 16);
    gif.replace(6, 4, QByteArray("\xff\xff\xff\xff", 4));

    // The PGM and XPM entries are headers only, declaring 30000 by 30000 pixels with no pixel data
    // after them.
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"huge.png", hugePng},
        {"huge.ico", IconWrapping(hugePng, 1)},
        {"huge.cur", IconWrapping(hugePng, 2)},
        {"huge.icns", IcnsFile(IcnsElement("ic10", hugePng))},
        {"huge.jpg", jpeg},
        {"huge.bmp", bmp},
        {"huge.gif", gif},
        {"huge.pgm", "P5\n30000 30000\n255\n"},
        {"huge.xpm", "/* XPM */\nstatic char *x[] = {\n\"30000 30000 1 1\",\n\"a c #ff0000\",\n"},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_NE(Load(name, bytes), "") << name;
    }
    // 100000 by 100000 is 10^10 pixels, so any buffer for a declared size would far exceed 300 MB;
    // the loads must refuse before allocating.
    EXPECT_LT(PeakMemoryMegabytes(), 300);
}

TEST_F(HostilePictureTest, TruncatedAndBitFlippedFilesLoadOrFailCleanly) {
    // A fixed seed flips the same bits on every run, so a failure can be reproduced.
    std::mt19937 random(20240613);
    for (const Sample& sample : ValidSamples()) {
        const qsizetype size = sample.bytes.size();
        // The undamaged file must load, so every variant below starts from a file the decoder
        // accepts.
        ASSERT_EQ(Load(sample.label + "." + sample.extension, sample.bytes), "") << sample.label;

        // The set drops duplicates and sorts. For a 40-byte file it holds 1, 2, 4, 8, 10, 12, 16,
        // 20, 24, 30, 32, 39, 48 and 64.
        std::set<qsizetype> cuts = {1,  2,  4,  8,        12,       16,           24,
                                    32, 48, 64, size / 4, size / 2, size * 3 / 4, size - 1};
        for (qsizetype cut : cuts) {
            // Skips a cut of 0, which size / 4 gives for files under 4 bytes, and any cut at or
            // past the end. In the 40-byte example, 48 and 64 are skipped.
            if (cut > 0 && cut < size) {
                Load(sample.label + "-cut" + std::to_string(cut) + "." + sample.extension,
                     sample.bytes.left(cut));
            }
        }
        for (int variant = 0; variant < 24; ++variant) {
            QByteArray flipped = sample.bytes;
            // Half of the variants hit the header, where the sizes and offsets are.
            const qsizetype span = variant % 2 == 0 ? std::min<qsizetype>(size, 64) : size;
            // Each flip toggles one bit of one byte within span, one to four times per variant.
            const int flips = 1 + int(random() % 4);
            for (int flip = 0; flip < flips; ++flip) {
                flipped[random() % span] ^= char(1 << (random() % 8));
            }
            Load(sample.label + "-flip" + std::to_string(variant) + "." + sample.extension,
                 flipped);
        }
    }
}

TEST_F(HostilePictureTest, AnotherFormatUnderEachExtensionLoadsOrFailsCleanly) {
    const std::vector<Sample> samples = ValidSamples();
    // Each of the 16 extensions gets every sample filed under a different extension. Under ico
    // both icon samples are skipped; under jpeg, jpe, jfif and tiff none are.
    for (const std::string& extension : extensions) {
        for (const Sample& sample : samples) {
            if (sample.extension != extension) {
                Load(sample.label + "-as." + extension, sample.bytes);
            }
        }
    }
}

TEST_F(HostilePictureTest, ZeroByteFilesShowNoPicture) {
    for (const std::string& extension : extensions) {
        // An empty file is not an error: Load returns "", and the pane ends with a null picture
        // instead of keeping the sentinel.
        EXPECT_EQ(Load("empty." + extension, QByteArray()), "") << extension;
        EXPECT_TRUE(pane.Picture().isNull()) << extension;
    }
}

// Apple icons whose lengths lie: the whole file's, an element's, the table of
// contents' entries, a nested container's.
TEST_F(HostilePictureTest, AppleIconsWithLyingLengthsLoadOrFailCleanly) {
    const QByteArray legacy = LegacyIcns(QColor(200, 40, 40));
    // Skips the 8-byte file header and the first element's 8-byte header. What remains, up to the
    // mask element, serves below as is32 data.
    const QByteArray runs = legacy.mid(16, legacy.indexOf("s8mk") - 16);
    const QByteArray mask = IcnsElement("s8mk", QByteArray(256, char(0xff)));
    const QByteArray png = EncodedPicture(GradientPicture(16, 16), "png");
    auto withLength = [](const QByteArray& type, quint32 length, const QByteArray& data) {
        return type + BigEndian32(length) + data;
    };
    auto withTotal = [](quint32 length, const QByteArray& elements) {
        return "icns" + BigEndian32(length) + elements;
    };
    auto toc = [](const QByteArray& entries) { return IcnsElement("TOC ", entries); };
    std::vector<QByteArray> cases;
    // Whole-file lengths below, at and just past the 8-byte header, short of the real size, and at
    // the tops of the signed and unsigned 32-bit ranges.
    for (quint32 length : {0u, 4u, 8u, 9u, 100u, 0x7fffffffu, 0xffffffffu}) {
        cases.push_back(withTotal(length, legacy.mid(8)));
    }
    // Each element length is tried four ways: on an is32 followed by a true mask, on an ic07
    // holding a PNG, on a table-of-contents entry for a true is32, and on a tile holding an is32.
    // In 32-bit arithmetic, 0xfffffff8 plus its 8-byte header gives 0.
    for (quint32 length : {0u, 1u, 7u, 8u, 9u, 1000u, 0x7fffffffu, 0xfffffff8u, 0xffffffffu}) {
        cases.push_back(IcnsFile(withLength("is32", length, runs) + mask));
        cases.push_back(IcnsFile(withLength("ic07", length, png)));
        cases.push_back(IcnsFile(toc(withLength("is32", length, {})) + IcnsElement("is32", runs)));
        cases.push_back(IcnsFile(withLength("tile", length, IcnsElement("is32", runs))));
    }
    // A table of contents that covers the file but names no icon.
    const QByteArray maskOnly = withLength("TOC ", 16, withLength("s8mk", 256, {})) + mask;
    // A table-of-contents length of 16 is its own 8-byte header plus one 8-byte entry. The total
    // adds the 8-byte file header, so every length matches and the only fault left is that no icon
    // is named.
    cases.push_back(withTotal(quint32(8 + maskOnly.size()), maskOnly));
    const QByteArray unnamed =
        withLength("TOC ", 16, withLength("!!!!", 12, {})) + IcnsElement("!!!!", "abcd");
    cases.push_back(withTotal(quint32(8 + unnamed.size()), unnamed));
    // Entries promising much more than the file holds.
    QByteArray many;
    // Twenty entries of 0x4c bytes each promise 1520 bytes, while the file holds a single is32.
    for (int entry = 0; entry < 20; ++entry) {
        many += withLength("it32", 0x4c, {});
    }
    cases.push_back(IcnsFile(toc(many) + IcnsElement("is32", runs)));
    // The icl8 length promises about 16 MiB after its header, but only 16 bytes follow.
    cases.push_back(IcnsFile(toc(withLength("icl8", 8 + 4096 * 4096, {})) +
                             withLength("icl8", 8 + 4096 * 4096, QByteArray(16, '\0'))));
    cases.push_back(IcnsFile(IcnsElement("ICN#", QByteArray(10, '\0'))));
    cases.push_back(IcnsFile(IcnsElement("it32", QByteArray("\0\0\0\0\x7f\x01\x02", 7))));
    cases.push_back(IcnsFile(IcnsElement("ic09", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12))));
    // An element of unlisted type wraps an is32 whose length of 4000 exceeds what follows.
    cases.push_back(IcnsFile(IcnsElement("over", withLength("is32", 4000, runs))));
    for (size_t index = 0; index < cases.size(); ++index) {
        // The result is not checked: failing with a message is as acceptable as loading, and
        // Load's own checks still apply.
        Load("lying" + std::to_string(index) + ".icns", cases[index]);
    }
}

}  // namespace
