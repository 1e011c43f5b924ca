#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The demo's pictures, drawn by code, keyed by file name; std::nullopt for a
// name without a scene. The file's extension does not change the drawing.
std::optional<QImage> DrawPicture(const QString& fileName);

// The frames of the short film of the boat crossing to the reef.
inline constexpr int kCrossingFrameCount = 36;
inline constexpr int kCrossingFramesPerSecond = 15;
QImage DrawCrossingFrame(int frame);
