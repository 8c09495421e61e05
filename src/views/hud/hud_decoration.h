#pragma once

#include "theme.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

class QPainter;

struct BoxShadow {
    QColor color;
    qreal blurRadius = 0;
    qreal spread = 0;
    QPointF offset;
    bool operator==(const BoxShadow &) const = default;
};

// A rounded box: a diagonal fill (top-left to bottom-right), a border and shadows under it.
struct BoxDecoration {
    QColor fillFrom;
    QColor fillTo;
    QColor border;
    qreal borderWidth = 1;
    qreal radius = 16;
    QList<BoxShadow> shadows;
};

struct GlowTextStyle {
    QColor color;
    QFont font;
    BoxShadow shadow;
};

// The neon glow: two soft shadows of `color` whose strength scales alpha and blur.
QList<BoxShadow> neonGlow(const QColor &color, qreal strength);

// The decoration of a HUD panel; `tint` defaults to the theme's accent.
BoxDecoration hudPanel(const HudTheme &theme, std::optional<QColor> tint = std::nullopt, qreal glow = 0.6);

// A bold text style with a glow of its own colour, for big numbers and headings.
GlowTextStyle glowText(const QColor &color, qreal size);

// How far the shadows of `decoration` reach beyond its box, on every side.
qreal shadowExtent(const BoxDecoration &decoration);

// One shadow of a box as a small blurred picture, to be drawn scaled into `target` (a wide
// blur is computed at a fraction of the size; scaling it up, best done by the GPU, loses nothing).
struct ShadowPicture {
    QImage image;
    QRectF target;
};
ShadowPicture shadowPicture(const QRectF &box, qreal radius, const BoxShadow &shadow, qreal dpr);

// Paints the fill and the border of a box at `box`.
void paintBox(QPainter &painter, const QRectF &box, const BoxDecoration &decoration);

// Paints the shadows (the parts outside the fill), then the fill and the border, of a box at `box`.
void paintDecoration(QPainter &painter, const QRectF &box, const BoxDecoration &decoration);
