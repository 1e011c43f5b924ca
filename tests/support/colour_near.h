#pragma once

#include <QColor>
#include <cstdlib>

// Whether each of red, green and blue is within tolerance of the expected.
inline bool Near(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}
