/*
 * Gives QML the date functions and computes chip text colours.
 */
#include "format.h"

#include "dates.h"

QString Format::istDate(const QString &text) const {
    return ::istDate(text);
}

QString Format::plainDate(const QString &text) const {
    return ::plainDate(text);
}

QColor Format::readable(const QColor &colour, bool dark) {
    if (dark) {
        return colour;
    }
    // A red of 1.0 becomes 0.55; an alpha of 0.2 rises to 0.2 + 0.8 × 0.45 = 0.56.
    constexpr double k = 0.45;
    return QColor::fromRgbF(float(colour.redF() * (1 - k)), float(colour.greenF() * (1 - k)),
                            float(colour.blueF() * (1 - k)),
                            float(colour.alphaF() + (1 - colour.alphaF()) * k));
}
