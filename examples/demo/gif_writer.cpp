/*
 * Writes a single-frame GIF. EncodeGif reduces the image to an 8-bit palette and writes the
 * header, a 256-colour global table and one full-size image descriptor. It then flattens the rows
 * into palette indices for EncodePixels, which turns them into LZW codes and feeds them to a
 * CodeWriter. The CodeWriter packs the codes into bytes, and only its final AppendBlocksTo call
 * flushes the partial byte and emits the sub-blocks with their empty terminator.
 */
#include "gif_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMinCodeSize = 8;
// With a minimum code size of 8, the clear code is 256 and the end code is 257, so dictionary
// entries start at 258 and codes 0 to 255 stand for palette indices themselves.
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kFirstFreeCode = kClearCode + 2;
constexpr int kMaxCodes = 4096;

void AppendLittle16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first and cuts the byte
// stream into the data sub-blocks of at most 255 bytes that GIF requires.
class CodeWriter {
  public:
    void Put(int code, int width) {
        // Fewer than 8 bits stay pending between calls and widths reach at most 12, so at most 19
        // bits are ever held in the 32-bit buffer.
        buffer_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            bytes_.push_back(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            bitCount_ -= 8;
        }
    }

    void AppendBlocksTo(QByteArray& out) {
        if (bitCount_ > 0) {
            bytes_.push_back(static_cast<char>(buffer_ & 0xFF));
            buffer_ = 0;
            bitCount_ = 0;
        }
        // For example, 600 packed bytes go out as blocks of 255, 255 and 90, each preceded by its
        // length byte.
        for (std::size_t start = 0; start < bytes_.size(); start += 255) {
            const std::size_t length = std::min<std::size_t>(255, bytes_.size() - start);
            out.append(static_cast<char>(length));
            out.append(bytes_.data() + start, static_cast<qsizetype>(length));
        }
        // A zero-length block marks the end of the image data.
        out.append('\0');
    }

  private:
    std::vector<char> bytes_;
    std::uint32_t buffer_ = 0;
    int bitCount_ = 0;
};

// Classic GIF LZW: the table maps (prefix code, next index) to a code. The
// decoder adds its entries one code behind the encoder, so the code width
// grows only once the encoder's next free code has passed the width's range.
void EncodePixels(const std::vector<std::uint8_t>& pixels, CodeWriter& writer) {
    // A zero slot means no entry, because every real entry is at least 258.
    std::vector<std::uint16_t> table(static_cast<std::size_t>(kMaxCodes) * 256);
    int codeWidth = kMinCodeSize + 1;
    int nextCode = kFirstFreeCode;
    writer.Put(kClearCode, codeWidth);
    if (pixels.empty()) {
        writer.Put(kEndCode, codeWidth);
        return;
    }
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::size_t slot = static_cast<std::size_t>(prefix) * 256 + pixels[i];
        if (table[slot] != 0) {
            prefix = table[slot];
            continue;
        }
        writer.Put(prefix, codeWidth);
        table[slot] = static_cast<std::uint16_t>(nextCode++);
        // Width 9 covers codes up to 511, so the width becomes 10 only when nextCode reaches 513.
        if (nextCode > (1 << codeWidth) && codeWidth < 12) {
            ++codeWidth;
        }
        // Once the table holds 4096 codes, a clear code at width 12 restarts both encoder and
        // decoder at 9 bits with an empty table.
        if (nextCode == kMaxCodes) {
            writer.Put(kClearCode, codeWidth);
            std::fill(table.begin(), table.end(), 0);
            codeWidth = kMinCodeSize + 1;
            nextCode = kFirstFreeCode;
        }
        prefix = pixels[i];
    }
    writer.Put(prefix, codeWidth);
    writer.Put(kEndCode, codeWidth);
}

}  // namespace

QByteArray EncodeGif(const QImage& image) {
    // Passing through RGB32 makes every pixel opaque before the dithered palette reduction.
    const QImage indexed = image.convertToFormat(QImage::Format_ARGB32)
                               .convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    const int width = indexed.width();
    const int height = indexed.height();

    QByteArray out("GIF89a");
    AppendLittle16(out, width);
    AppendLittle16(out, height);
    out.append(static_cast<char>(0xF7));  // global table of 2^(7+1) colours, 8 bits each
    out.append('\0');                     // background colour index
    out.append('\0');                     // square pixels
    const QList<QRgb> colours = indexed.colorTable();
    // Entries past the palette's size are padded with black, so the table always has the 256
    // entries that the 0xF7 flags declare.
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        out.append(static_cast<char>(qRed(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qBlue(colour)));
    }

    out.append(',');
    AppendLittle16(out, 0);
    AppendLittle16(out, 0);
    AppendLittle16(out, width);
    AppendLittle16(out, height);
    out.append('\0');  // no local table, not interlaced
    // The LZW minimum code size byte must come directly before the data sub-blocks.
    out.append(static_cast<char>(kMinCodeSize));

    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Scan lines can be padded, so only the first width bytes of each row are copied.
        const uchar* line = indexed.constScanLine(y);
        pixels.insert(pixels.end(), line, line + width);
    }
    CodeWriter writer;
    EncodePixels(pixels, writer);
    writer.AppendBlocksTo(out);

    out.append(';');
    return out;
}
