#pragma once

#include <QByteArray>
#include <QImage>

// Encodes one picture as a single-frame GIF89a file: a 256-entry global colour
// table and LZW-compressed pixels. Pictures with more than 256 colours are
// reduced by Qt's palette conversion with dithering; transparency is dropped.
QByteArray EncodeGif(const QImage& image);
