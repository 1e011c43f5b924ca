#pragma once

// Picture files made at test time: Qt's own writers where Qt can write the
// format, ImageMagick's convert for GIF, and hand-assembled bytes for what
// neither writes (cursors, old-style Apple icons, lying headers).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <stdexcept>
#include <string>
#include <string_view>

inline std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QImage SolidPicture(int width, int height, QColor colour,
                           QImage::Format format = QImage::Format_RGB32) {
    QImage picture(width, height, format);
    picture.fill(colour);
    return picture;
}

// Colour changing along both axes, so that decoders and scalers have some work.
inline QImage GradientPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
        }
    }
    return picture;
}

inline QByteArray EncodedPicture(const QImage& picture, const char* qtFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, qtFormat)) {
        throw std::runtime_error(std::string("Qt cannot write ") + qtFormat);
    }
    return bytes;
}

// Qt writes cursors as icons; the two differ in the type field of the header.
inline QByteArray CursorFromIcon(QByteArray icon) {
    icon[2] = 2;
    return icon;
}

// Each call of convert costs a good part of a second, so every GIF is made once
// per test program.
inline QByteArray ConvertToGif(QStringList arguments) {
    static QHash<QStringList, QByteArray> made;
    if (const auto found = made.constFind(arguments); found != made.constEnd()) {
        return *found;
    }
    QProcess convert;
    convert.start("convert", QStringList(arguments) << "gif:-");
    if (!convert.waitForFinished(30000) || convert.exitStatus() != QProcess::NormalExit ||
        convert.exitCode() != 0) {
        throw std::runtime_error(
            "ImageMagick's convert failed: " + convert.readAllStandardError().toStdString() +
            convert.errorString().toStdString());
    }
    return made[arguments] = convert.readAllStandardOutput();
}

inline QString SizeArgument(int width, int height) {
    return QString("%1x%2").arg(width).arg(height);
}

inline QByteArray SolidGif(int width, int height, QColor colour) {
    return ConvertToGif({"-size", SizeArgument(width, height), "xc:" + colour.name()});
}

inline QByteArray GradientGif(int width, int height) {
    return ConvertToGif({"-size", SizeArgument(width, height), "gradient:red-blue"});
}

inline QByteArray AnimatedGif(int width, int height, QColor first, QColor second) {
    return ConvertToGif({"-delay", "10", "-size", SizeArgument(width, height), "xc:" + first.name(),
                         "xc:" + second.name(), "-loop", "0"});
}

inline QByteArray BigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray LittleEndian16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray LittleEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray IcnsElement(const QByteArray& type, const QByteArray& data) {
    return type + BigEndian32(quint32(8 + data.size())) + data;
}

inline QByteArray IcnsFile(const QByteArray& elements) {
    return "icns" + BigEndian32(quint32(8 + elements.size())) + elements;
}

// A 16 x 16 icon in the old run-length form ("is32") with its 8-bit mask ("s8mk"):
// each colour channel is two runs of one value, 130 and 126 pixels long.
inline QByteArray LegacyIcns(QColor colour) {
    QByteArray runs;
    for (int channel : {colour.red(), colour.green(), colour.blue()}) {
        runs.append(char(0xff)).append(char(channel)).append(char(0xfb)).append(char(channel));
    }
    return IcnsFile(IcnsElement("is32", runs) + IcnsElement("s8mk", QByteArray(256, char(0xff))));
}

inline quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    return BigEndian32(quint32(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

// A well-formed PNG whose header declares width x height RGBA pixels; its
// compressed data holds far fewer.
inline QByteArray PngDeclaring(quint32 width, quint32 height) {
    const QByteArray header =
        BigEndian32(width) + BigEndian32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray zlibStream = qCompress(QByteArray(4096, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", zlibStream) + PngChunk("IEND", QByteArray());
}

// An icon (type 1) or cursor (type 2) file holding one image, stored as it is.
inline QByteArray IconWrapping(const QByteArray& image, quint16 type) {
    return LittleEndian16(0) + LittleEndian16(type) + LittleEndian16(1) +
           QByteArray("\x00\x00\x00\x00", 4) + LittleEndian16(1) + LittleEndian16(32) +
           LittleEndian32(quint32(image.size())) + LittleEndian32(22) + image;
}

// A JPEG whose Exif data asks viewers to rotate it by 90 degrees (orientation 6).
inline QByteArray JpegAskingForRotation(const QImage& picture) {
    const QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\x01", 16) +
                            QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) +
                            QByteArray("\0\0\0\0", 4);
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    QByteArray jpeg = EncodedPicture(picture, "jpeg");
    return jpeg.insert(2, segment + exif);
}
