/*
 * Measures how strongly two colours contrast and finds the least mix that is legible. Each colour
 * is converted to RGB, and its linearised channels are weighted into one luminance. The ratio
 * compares two luminances, and the search measures every mix it tries with that ratio.
 */
#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace ombrix {
namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    QColor a = from.toRgb();
    QColor b = to.toRgb();
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * share),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * share),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * share));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    double lighter = std::max(Luminance(a), Luminance(b));
    double darker = std::min(Luminance(a), Luminance(b));
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (lighter + 0.05) / (darker + 0.05);
}

QColor LegibleGrey(const QColor& greyed, const QColor& strong, const QColor& background,
                   double ratio) {
    // Shares go up by 0.02 from 0, so a `greyed` that already reaches the ratio comes back
    // unmixed.
    constexpr int steps = 50;
    for (int step = 0; step <= steps; ++step) {
        QColor colour = Mix(greyed, strong, static_cast<double>(step) / steps);
        if (ContrastRatio(colour, background) >= ratio) {
            return colour;
        }
    }
    return strong;
}

}  // namespace ombrix
