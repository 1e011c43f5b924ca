#pragma once

#include <QFont>

// The font of the text pane and the input line: a fixed-pitch bold typewriter
// face, "Courier New" where the system has it, at a character height in
// pixels.
inline QFont CourierNew(int pixelHeight) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    font.setPixelSize(pixelHeight);
    return font;
}
