#include "pictures/picture_loader.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using ContentTest = bool (*)(const QByteArray& head, qint64 fileSize);

struct PictureFormat {
    const char* qtFormat;
    std::array<const char*, 4> extensions;  // unused places are null
    ContentTest recognises;                 // null: never recognised by content
};

constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

bool IsPng(const QByteArray& head, qint64) {
    return head.startsWith(pngSignature);
}

bool IsXpm(const QByteArray& head, qint64) {
    return head.startsWith("/* XPM */");
}

bool IsBmp(const QByteArray& head, qint64 fileSize) {
    return fileSize >= 14 && head.startsWith("BM");
}

bool IsJpeg(const QByteArray& head, qint64) {
    return head.startsWith(QByteArrayView("\xff\xd8", 2));
}

bool IsTiff(const QByteArray& head, qint64) {
    if (head.size() < 8) {
        return false;
    }
    const char* offset = head.constData() + 4;
    if (head.startsWith(QByteArrayView("II\x2a\x00", 4))) {
        return qFromLittleEndian<quint32>(offset) != 0;
    }
    if (head.startsWith(QByteArrayView("MM\x00\x2a", 4))) {
        return qFromBigEndian<quint32>(offset) != 0;
    }
    return false;
}

bool IsGif(const QByteArray& head, qint64) {
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

bool IsPnm(const QByteArray& head, qint64) {
    return head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
}

// In registration order, which is also the order of the content tests.
const std::array<PictureFormat, 10> registeredFormats = {{
    {"png", {"png"}, IsPng},
    {"xpm", {"xpm"}, IsXpm},
    {"bmp", {"bmp"}, IsBmp},
    {"cur", {"cur"}, nullptr},
    {"ico", {"ico"}, nullptr},
    {"icns", {"icns"}, nullptr},
    {"jpeg", {"jpeg", "jpg", "jpe", "jfif"}, IsJpeg},
    {"tiff", {"tif", "tiff"}, IsTiff},
    {"gif", {"gif"}, IsGif},
    // One decoder reads all three kinds, whichever the extension names.
    {"ppm", {"pbm", "pgm", "ppm"}, IsPnm},
}};

// Once the decode is called off the file reads as if it ended there: every
// decoder handles a file that ends early, and some mishandle a read error
// (libtiff 4.5.0-6+deb12u5 writes one byte before its buffer when a read
// returns -1). The load then raises instead of returning what was decoded.
class CancellableFile : public QFile {
  public:
    CancellableFile(const QString& name, const CalledOff* calledOff)
        : QFile(name), calledOff_(calledOff) {}

    bool WasCalledOff() const { return wasCalledOff_; }

    bool atEnd() const override { return wasCalledOff_ || QFile::atEnd(); }
    qint64 bytesAvailable() const override { return wasCalledOff_ ? 0 : QFile::bytesAvailable(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (wasCalledOff_ || (calledOff_ != nullptr && (*calledOff_)())) {
            wasCalledOff_ = true;
            return 0;
        }
        return QFile::readData(data, maxSize);
    }

  private:
    const CalledOff* calledOff_;
    bool wasCalledOff_ = false;
};

[[noreturn]] void RaiseOpenError(const QString& name, const std::string& reason) {
    throw std::runtime_error("Unable to open file \"" + name.toStdString() + "\": " + reason);
}

void OpenForReading(QFile& file, const QString& name) {
    const QFileInfo info(name);
    // Qt refuses a folder with a text of its own, not the system's.
    if (info.isDir()) {
        RaiseOpenError(name, std::make_error_code(std::errc::is_a_directory).message());
    }
    // Opening a named pipe would wait for a writer.
    if (info.exists() && !info.isFile()) {
        RaiseOpenError(name, "Not a regular file");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        RaiseOpenError(name, file.errorString().toStdString());
    }
}

const PictureFormat* RecognisedFormat(const QByteArray& head, qint64 fileSize) {
    for (const PictureFormat& format : registeredFormats) {
        if (format.recognises != nullptr && format.recognises(head, fileSize)) {
            return &format;
        }
    }
    return nullptr;
}

const PictureFormat& ChooseFormat(const QString& extension, const QByteArray& head,
                                  qint64 fileSize) {
    if (!extension.isEmpty()) {
        const QString lowered = extension.toLower();
        for (const PictureFormat& format : registeredFormats) {
            for (const char* known : format.extensions) {
                if (known != nullptr && lowered == QLatin1String(known)) {
                    return format;
                }
            }
        }
        throw std::runtime_error("Unknown picture extension");
    }
    if (const PictureFormat* format = RecognisedFormat(head, fileSize)) {
        return *format;
    }
    throw std::runtime_error("Unknown picture format");
}

struct PixelSize {
    qint64 width = 0;
    qint64 height = 0;
};

// The icon decoders report the size written in the icon directory; a PNG stored as the
// first icon, the one they decode, can declare a far larger one in its own header.
PixelSize FirstIconPngSize(QFile& file) {
    PixelSize size;
    const QByteArray directory = file.peek(22);
    if (directory.size() == 22) {
        const quint32 offset = qFromLittleEndian<quint32>(directory.constData() + 18);
        if (file.seek(offset)) {
            const QByteArray png = file.read(24);
            if (png.size() == 24 && png.startsWith(pngSignature) && png.mid(12, 4) == "IHDR") {
                size.width = qFromBigEndian<quint32>(png.constData() + 16);
                size.height = qFromBigEndian<quint32>(png.constData() + 20);
            }
        }
        file.seek(0);
    }
    return size;
}

PixelSize DeclaredSize(QImageReader& reader, const PictureFormat& format, QFile& file,
                       const QByteArray& head) {
    const QByteArrayView key(format.qtFormat);
    if (key == "ico" || key == "cur") {
        const PixelSize inner = FirstIconPngSize(file);
        if (inner.width > 0 && inner.height > 0) {
            return inner;
        }
    }
    // The GIF decoder paints every frame into a picture of the logical screen's size,
    // which its reported size leaves out.
    if (key == "gif" && head.size() >= 10) {
        const auto byte = [&head](qsizetype at) { return qint64(quint8(head.at(at))); };
        return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
    }
    const QSize size = reader.size();
    return {size.width(), size.height()};
}

// Counted at four bytes a pixel whatever depth the decoder would choose, so that the
// same pictures are refused in every format, before any decoding starts.
void RefuseOversized(const PixelSize& size) {
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limitBytes <= 0 || size.width <= 0 || size.height <= 0) {
        return;
    }
    if (size.width > limitBytes / 4 / size.height) {
        throw std::runtime_error("Picture too large: " + std::to_string(size.width) + " x " +
                                 std::to_string(size.height) + " pixels");
    }
}

// What a decode takes at most by the picture's declared size: the picture at
// four bytes a pixel and, for JPEG, the coefficients that libjpeg keeps of a
// whole progressive picture (two bytes for each of three components), which
// Qt's allocation limit does not count.
qint64 DecodeBytes(const PixelSize& size, const PictureFormat& format) {
    const qint64 pixels = std::max<qint64>(size.width, 0) * std::max<qint64>(size.height, 0);
    return pixels * (QByteArrayView(format.qtFormat) == "jpeg" ? 4 + 6 : 4);
}

std::string DecodeFailure(const QImageReader& reader, const PictureFormat& format,
                          const QByteArray& head, qint64 fileSize) {
    const PictureFormat* content = RecognisedFormat(head, fileSize);
    if (content != nullptr && content != &format) {
        return "Wrong image format";
    }
    return reader.errorString().toStdString();
}

}  // namespace

QString PictureExtension(const QString& name) {
    // A backslash is an ordinary byte of the file name.
    const qsizetype nameStart = name.lastIndexOf('/') + 1;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= nameStart) {
        return QString();
    }
    return name.mid(dot + 1);
}

bool IsPictureExtension(const QString& extension) {
    const QString lowered = extension.toLower();
    for (const PictureFormat& format : registeredFormats) {
        for (const char* known : format.extensions) {
            if (known != nullptr && lowered == QLatin1String(known)) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// Every rule of the player's picture loading; without decoding, the format's
// own header test stands in for the decode.
QImage ReadPicture(const QString& name, bool decode, const CalledOff* calledOff) {
    // A decode that may be called off is one ahead of need, on another thread.
    const bool ahead = calledOff != nullptr;
    CancellableFile file(name, calledOff);
    OpenForReading(file, name);
    const qint64 fileSize = file.size();
    const QByteArray head = file.peek(16);
    const PictureFormat& format = ChooseFormat(PictureExtension(name), head, fileSize);
    if (fileSize == 0) {
        return QImage();
    }

    QImageReader reader(&file, format.qtFormat);
    // Even with a format given, Qt asks the other decoders by content unless told not
    // to, and a GIF then loads under any extension.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // The header test must come before the size is asked: some decoders
    // leave the file elsewhere when they report it.
    if (!decode && !reader.canRead()) {
        throw std::runtime_error(DecodeFailure(reader, format, head, fileSize));
    }
    const PixelSize size = DeclaredSize(reader, format, file, head);
    RefuseOversized(size);
    if (ahead && DecodeBytes(size, format) > kMostBytesDecodedAhead) {
        throw std::runtime_error("Picture too costly to decode ahead");
    }
    if (!decode) {
        return QImage();
    }
    // One read gives the first image only: the first frame of an animation.
    QImage picture = reader.read();
    if (file.WasCalledOff()) {
        throw std::runtime_error("Picture decoding called off");
    }
    if (picture.isNull()) {
        throw std::runtime_error(DecodeFailure(reader, format, head, fileSize));
    }
    return picture;
}

}  // namespace

QImage LoadPictureFile(const QString& name) {
    return ReadPicture(name, true, nullptr);
}

QImage LoadPictureFile(const QString& name, const std::atomic<bool>& cancelled) {
    const CalledOff calledOff = [&cancelled] { return cancelled.load(std::memory_order_relaxed); };
    return ReadPicture(name, true, &calledOff);
}

QImage LoadPictureFile(const QString& name, const CalledOff& calledOff) {
    return ReadPicture(name, true, &calledOff);
}

void CheckPictureHeader(const QString& name) {
    ReadPicture(name, false, nullptr);
}
