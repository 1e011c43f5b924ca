#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <functional>

// Loads a picture file by name in one of the ten registered formats: png;
// xpm; bmp; cur; ico; icns; jpeg, jpg, jpe, jfif; tif, tiff; gif; pbm, pgm,
// ppm. The extension alone decides the format; a name without extension is
// recognised by its first bytes. Raises std::runtime_error with a message for
// the error box when the file cannot be opened, its format is unknown, the
// picture needs more memory than Qt's allocation limit or its decoder fails.
// A zero-byte file gives an empty picture.
QImage LoadPictureFile(const QString& name);

// The same load for a decode ahead of need, on a thread of its own, which
// another thread may call off: once cancelled is set, the file reads as ended
// at the decoder's next read, and the load raises when the decoder returns.
// It also raises, before decoding, for a picture whose declared size means a
// decode of more than kMostBytesDecodedAhead: so that several decodes at once
// stay within bounds, such a picture is decoded only when it is shown, on the
// one thread that shows pictures.
QImage LoadPictureFile(const QString& name, const std::atomic<bool>& cancelled);
inline constexpr qint64 kMostBytesDecodedAhead = qint64{64} << 20;

// Asked before each read of the file; once it says yes, the file reads as
// ended, as above.
using CalledOff = std::function<bool()>;
QImage LoadPictureFile(const QString& name, const CalledOff& calledOff);

// The text after the last dot of the file-name part; empty when there is none
// or the dot starts the file name.
QString PictureExtension(const QString& name);

// Applies every rule of LoadPictureFile but reads only the picture's header:
// raises the same errors, except those that only a full decode finds.
void CheckPictureHeader(const QString& name);

// Whether an extension (without its dot) names one of the ten formats, in any
// letter case.
bool IsPictureExtension(const QString& extension);
