#pragma once

#include <QColor>

namespace ombrix {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white),
// from their relative luminance as the accessibility guidelines define it.
double ContrastRatio(const QColor& a, const QColor& b);

// `greyed`, moved toward `strong` only as far as needed to reach `ratio`
// against `background`: still grey, but legible.
QColor LegibleGrey(const QColor& greyed, const QColor& strong, const QColor& background,
                   double ratio);

}  // namespace ombrix
