#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

inline constexpr int kSampleRate = 22050;

// The demo's pieces of music as a complete WAV file (22050 Hz, mono, 16 bit),
// keyed by the piece's name without extension; std::nullopt for an unknown name.
std::optional<QByteArray> ComposeWav(const QString& piece);
