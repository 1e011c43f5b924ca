/*
 * Builds a canonical WAV file in memory: a 44-byte RIFF header with a 16-byte PCM format chunk,
 * followed by the data chunk. Every field is written little-endian through AppendLittle.
 */
#include "wav_writer.h"

namespace {

void AppendLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

std::string MonoWav(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out("RIFF");
    out.reserve(44 + dataBytes);
    // The RIFF size counts everything after its first 8 bytes; for example, 1000 samples give 2000
    // data bytes and a size of 2036.
    AppendLittle(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    AppendLittle(out, 16, 4);  // size of the format chunk
    AppendLittle(out, 1, 2);   // PCM
    AppendLittle(out, 1, 2);   // mono
    AppendLittle(out, sampleRate, 4);
    AppendLittle(out, sampleRate * 2, 4);  // bytes per second
    AppendLittle(out, 2, 2);               // bytes per sample frame
    AppendLittle(out, 16, 2);              // bits per sample
    out.append("data");
    AppendLittle(out, dataBytes, 4);
    for (const std::int16_t sample : samples) {
        // Casting to uint16 keeps the two's-complement bits, so -1 is written as FF FF.
        AppendLittle(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}
