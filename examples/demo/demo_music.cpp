/*
 * Synthesises the demo's music from a fixed table of pieces written as note text. ComposeWav finds
 * the piece by name and renders each of its voices in turn into one shared buffer of double
 * samples, where the voices add together. WavFile then scales that mix and packs it as 16-bit PCM
 * through MonoWav. NoteFrequency, Wave and Envelope give each note its pitch, waveform and
 * loudness over time.
 */
#include "demo_music.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "wav_writer.h"

namespace {

// Wave uses this to pick the waveform, and Envelope uses it to decide whether a note decays or
// holds.
enum class Timbre { Sine, Square, Bell };

// One line of a piece. Notes are written "name:beats" with names such as
// A3, C#4 or Bb2 and "-" for a rest, e.g. "A3:1 C4:0.5 -:0.5".
struct Voice {
    Timbre timbre;
    // A weight within the mix, not an absolute level: WavFile rescales the whole sum, so only the
    // ratio between a piece's voices matters.
    double volume;
    const char* notes;
};

struct Piece {
    const char* name;
    // RenderVoice gets 60 / beatsPerMinute seconds per beat, so 120 gives 0.5 s per beat.
    double beatsPerMinute;
    std::vector<Voice> voices;
};

const std::vector<Piece>& Pieces() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<Piece> pieces = {
        {"tide",
         66,
         {{Timbre::Sine, 0.5,
           "A3:1 C4:1 E4:1 A4:2 G4:1 E4:1 D4:1 E4:3 -:1 "
           "F3:1 A3:1 C4:1 F4:2 E4:1 C4:1 B3:1 A3:3"},
          {Timbre::Sine, 0.35, "A2:12 F2:6 E2:6"}}},
        {"hut",
         138,
         {{Timbre::Square, 0.22,
           "D4:1 F4:1 A4:1 A4:1 G4:0.5 F4:0.5 E4:1 D4:2 "
           "C4:1 E4:1 G4:1 G4:1 F4:0.5 E4:0.5 D4:1 C4:2 "
           "D4:1 F4:1 A4:1 D5:1 C5:0.5 Bb4:0.5 A4:1 G4:2 "
           "F4:0.5 G4:0.5 A4:1 E4:1 C#4:1 D4:4"},
          {Timbre::Sine, 0.4,
           "D3:1 A2:1 D3:1 A2:1 D3:1 A2:1 D3:1 A2:1 C3:1 G2:1 C3:1 G2:1 "
           "C3:1 G2:1 C3:1 G2:1 D3:1 A2:1 D3:1 A2:1 G2:1 D3:1 G2:1 D3:1 "
           "F2:1 C3:1 A2:1 E3:1 D3:4"}}},
        {"oars",
         84,
         {{Timbre::Sine, 0.55,
           "E3:1.5 B2:0.5 E3:1.5 -:0.5 G3:1.5 D3:0.5 E3:1.5 -:0.5 "
           "E3:1.5 B2:0.5 E3:1.5 -:0.5 A3:1.5 G3:0.5 E3:2"},
          {Timbre::Bell, 0.2, "-:2 B4:2 -:2 G4:2 -:2 B4:2 -:2 E5:2"}}},
        {"stars",
         76,
         {{Timbre::Bell, 0.45,
           "E5:1 B5:1 G5:1 E6:1 D6:2 B5:2 C6:1 G5:1 E5:1 G5:1 B5:4 "
           "A5:1 E5:1 C6:1 B5:1 G5:2 E5:2"},
          {Timbre::Sine, 0.25, "E3:8 C3:8 A2:4 E3:4"}}},
        {"musicbox",
         120,
         {{Timbre::Bell, 0.5,
           "G5:2 B5:1 D6:2 B5:1 C6:2 A5:1 F#5:3 "
           "G5:2 E5:1 C6:2 B5:1 A5:1 G5:1 F#5:1 G5:3 "
           "D6:2 C6:1 B5:2 A5:1 G5:2 F#5:1 E5:3 D5:2 F#5:1 G5:3"},
          {Timbre::Bell, 0.3,
           "G3:3 G3:3 D3:3 D3:3 C3:3 G3:3 D3:3 G3:3 G3:3 E3:3 D3:3 G3:3 D3:3 G3:3"}}},
        {"finale",
         104,
         {{Timbre::Square, 0.18,
           "C4:0.5 E4:0.5 G4:1 C5:2 B4:0.5 A4:0.5 G4:1 E4:2 "
           "F4:1 A4:1 C5:1 F5:1 E5:1 D5:1 C5:2 "
           "G4:0.5 C5:0.5 E5:1 G5:2 F5:0.5 E5:0.5 D5:1 C5:4"},
          {Timbre::Sine, 0.45, "C3:2 G2:2 C3:2 C3:2 F2:2 F2:2 G2:2 G2:2 C3:2 E3:2 G2:2 C3:4"}}},
    };
    return pieces;
}

double NoteFrequency(const QString& name) {
    // A letter's index in this string is its semitone above C, and the spaces hold the places of
    // the sharps: C is 0, E is 4, F is 5 and B is 11. A following '#' or 'b' then moves the note
    // one semitone, and the rest of the name is the octave. The name must have at least two
    // characters, because at(1) is always read.
    static const QString letters = QStringLiteral("C D EF G A B");
    int semitone = static_cast<int>(letters.indexOf(name.at(0)));
    qsizetype position = 1;
    if (name.at(position) == u'#') {
        ++semitone;
        ++position;
    } else if (name.at(position) == u'b') {
        --semitone;
        ++position;
    }
    const int octave = name.mid(position).toInt();
    // MIDI numbering, in which C4 is 60 and A4 is 69. For "Bb2", B is 11, the flat makes it 10,
    // and 12 * 3 + 10 gives 46.
    const int midi = 12 * (octave + 1) + semitone;
    // Equal temperament around A4 = 440 Hz. A3 (MIDI 57) is one octave lower, so 440 * 2^-1 = 220
    // Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double Wave(Timbre timbre, double phase) {
    switch (timbre) {
        case Timbre::Sine:
            return std::sin(phase);
        case Timbre::Square:
            // The sign of the sine gives a square wave with the same period at full amplitude ±1.
            return std::sin(phase) >= 0 ? 1.0 : -1.0;
        case Timbre::Bell:
            // The partials at 2.76 and 5.4 times the pitch are not whole multiples, which makes
            // the bell tone. The sum can go past 1, but WavFile rescales it.
            return std::sin(phase) + 0.4 * std::sin(2.76 * phase) + 0.2 * std::sin(5.4 * phase);
    }
    return 0;
}

// A short attack and release keep the notes from clicking; bells ring out
// with an exponential decay, the other timbres hold.
double Envelope(Timbre timbre, double time, double length) {
    // The attack rises from 0 to 1 over the first 10 ms, and the release falls to 0 over the last
    // 40 ms. At t = 0.48 s in a 0.5 s note, release = 0.02 / 0.04 = 0.5.
    const double attack = std::min(1.0, time / 0.01);
    const double release = std::clamp((length - time) / 0.04, 0.0, 1.0);
    // A bell loses about 95% of its level after one second, since exp(-3) is about 0.05.
    const double body = timbre == Timbre::Bell ? std::exp(-3.0 * time) : 0.8;
    return attack * release * body;
}

void RenderVoice(const Voice& voice, double secondsPerBeat, std::vector<double>& samples) {
    // SkipEmptyParts makes doubled or trailing spaces harmless; the joined note strings end in a
    // space before the next literal begins.
    const QStringList tokens = QString::fromLatin1(voice.notes).split(u' ', Qt::SkipEmptyParts);
    // The sample index where the current token starts. Notes and rests both move it forward.
    std::size_t start = 0;
    for (const QString& token : tokens) {
        const QStringList parts = token.split(u':');
        // For "tide" at 66 bpm, one beat is 0.909 s, which truncates to 20045 samples at 22050 Hz.
        const double seconds = parts.at(1).toDouble() * secondsPerBeat;
        const auto count = static_cast<std::size_t>(seconds * kSampleRate);
        if (parts.at(0) != u"-") {
            const double step = 2 * std::numbers::pi * NoteFrequency(parts.at(0)) / kSampleRate;
            // The buffer grows only when this voice runs past what earlier voices wrote. New
            // samples start at zero, so += mixes this voice in.
            if (samples.size() < start + count) {
                samples.resize(start + count);
            }
            for (std::size_t i = 0; i < count; ++i) {
                // Time and phase restart at zero for each note, so every note starts its attack
                // and its wave afresh.
                const double time = static_cast<double>(i) / kSampleRate;
                samples[start + i] += voice.volume * Envelope(voice.timbre, time, seconds) *
                                      Wave(voice.timbre, step * static_cast<double>(i));
            }
        }
        start += count;
    }
    // A trailing rest still extends the buffer, so its silence ends up in the file.
    if (samples.size() < start) {
        samples.resize(start);
    }
}

QByteArray WavFile(const std::vector<double>& samples) {
    // The largest absolute sample. The 1e-9 floor keeps an all-silent mix from dividing by zero.
    const double peak = std::max(
        1e-9, std::abs(*std::max_element(samples.begin(), samples.end(), [](double a, double b) {
            return std::abs(a) < std::abs(b);
        })));
    // Scales the peak to 80% of the int16 maximum (about 26214), which keeps some headroom.
    // Rounded values therefore never reach the type's limits.
    const double gain = 0.8 * 32767 / peak;
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (double sample : samples) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(sample * gain)));
    }
    return QByteArray::fromStdString(MonoWav(pcm, kSampleRate));
}

}  // namespace

// The name match is exact and case-sensitive, against the piece name without any extension.
std::optional<QByteArray> ComposeWav(const QString& piece) {
    for (const Piece& candidate : Pieces()) {
        if (piece == QLatin1String(candidate.name)) {
            std::vector<double> samples;
            for (const Voice& voice : candidate.voices) {
                RenderVoice(voice, 60.0 / candidate.beatsPerMinute, samples);
            }
            return WavFile(samples);
        }
    }
    return std::nullopt;
}
