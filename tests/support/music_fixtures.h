#pragma once

// Music files for the tests: a short tune in each format the music program
// decodes, the two WAV headers that crash SDL2_mixer 2.6.2, damaged copies
// and files with a hole of 2 GB. WAV, MIDI and tracker modules are written
// here; Ogg Vorbis, MP3, FLAC and Opus are made from the WAV with ffmpeg.

#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "wav_writer.h"

namespace music_fixtures {

// A 440 Hz sine, 22050 Hz mono, 16-bit PCM.
inline std::string SineWav(double seconds) {
    constexpr std::uint32_t kRate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples.push_back(
            static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate)));
    }
    return MonoWav(samples, kRate);
}

inline std::string Le32(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

inline std::string Be(std::uint32_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

// 60 bytes: a `fmt ` chunk of 0 channels (SIGFPE in SDL2_mixer 2.6.2).
inline std::string WavOfNoChannels() {
    using namespace std::string_literals;
    return "RIFF\x34\0\0\0WAVEfmt \x10\0\0\0\x01\0\x00\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0"s +
           "data\x10\0\0\0"s + std::string(16, '\0');
}

// A `smpl` chunk that claims 0xFFFFFFFF loops and holds none (SIGSEGV in
// SDL2_mixer 2.6.2).
inline std::string WavOfEndlessLoops() {
    using namespace std::string_literals;
    const std::string format = "fmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0"s;
    const std::string sampler =
        "smpl" + Le32(36) + std::string(28, '\0') + Le32(0xFFFFFFFF) + std::string(4, '\0');
    const std::string data = "data" + Le32(4410) + std::string(4410, '\0');
    const std::string body = "WAVE" + format + sampler + data;
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// One note on a piano, a second long, as a standard MIDI file.
inline std::string Midi() {
    using namespace std::string_literals;
    const std::string track = "\x00\x90\x3C\x40"s + "\x83\x60\x80\x3C\x40"s + "\x00\xFF\x2F\x00"s;
    return "MThd"s + Be(6, 4) + Be(0, 2) + Be(1, 2) + Be(480, 2) + "MTrk" +
           Be(static_cast<std::uint32_t>(track.size()), 4) + track;
}

// A four-channel ProTracker module: one square-wave sample played at C-2.
inline std::string TrackerModule() {
    std::string module(20, '\0');
    module.replace(0, 4, "tune");
    constexpr std::uint32_t kSampleWords = 500;
    for (int sample = 0; sample < 31; ++sample) {
        std::string header(30, '\0');
        if (sample == 0) {
            header.replace(22, 2, Be(kSampleWords, 2));
            header[25] = 64;                  // volume
            header.replace(28, 2, Be(1, 2));  // no loop
        }
        module += header;
    }
    module += static_cast<char>(1);    // song length
    module += static_cast<char>(127);  // restart
    module += std::string(128, '\0');  // pattern order: pattern 0
    module += "M.K.";
    std::string pattern(1024, '\0');
    pattern[0] = 0x01;  // sample 1 (high nibble), period 428
    pattern[1] = static_cast<char>(0xAC);
    pattern[2] = 0x10;
    module += pattern;
    for (std::uint32_t i = 0; i < 2 * kSampleWords; ++i) {
        module += static_cast<char>((i / 16) % 2 == 0 ? 100 : -100);
    }
    return module;
}

// The kinds of music file, by extension; made in folder/tune.<extension>.
inline const std::vector<std::string>& Formats() {
    static const std::vector<std::string> formats = {"wav",  "ogg", "mp3", "flac",
                                                     "opus", "mid", "mod"};
    return formats;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes tune.<format> for every format into folder; false when ffmpeg
// failed (or is missing).
inline bool MakeTunes(const std::filesystem::path& folder) {
    WriteFile(folder / "tune.wav", SineWav(1.5));
    WriteFile(folder / "tune.mid", Midi());
    WriteFile(folder / "tune.mod", TrackerModule());
    const std::string stem = (folder / "tune").string();
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + stem + ".wav' '" +
                                stem + ".ogg' '" + stem + ".mp3' '" + stem +
                                ".flac' -c:a libopus '" + stem + ".opus'";
    return std::system(command.c_str()) == 0;
}

// The first `length` bytes.
inline std::string Truncated(const std::string& bytes, std::size_t length) {
    return bytes.substr(0, length);
}

// `count` bytes among the first `span` replaced by random ones.
inline std::string BitFlipped(std::string bytes, unsigned seed, std::size_t span, int count) {
    std::mt19937 random(seed);
    const std::size_t limit = std::min(span, bytes.size());
    for (int i = 0; i < count && limit > 0; ++i) {
        bytes[random() % limit] ^= static_cast<char>(1u << (random() % 8));
    }
    return bytes;
}

// The file's start, then a hole up to 2 GB: nothing is stored, the size is.
inline void WriteSparse(const std::filesystem::path& path, const std::string& start) {
    WriteFile(path, start);
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
}

}  // namespace music_fixtures
