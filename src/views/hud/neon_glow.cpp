/*
 * Draws only the shadows of a rounded box, by handing `paintDecoration` a decoration whose fill
 * and border are invisible. `extent` and `paint` both build it with `glowOnly`, and any changed
 * input announces a possibly new extent and schedules a repaint.
 */
#include "neon_glow.h"

#include "hud_decoration.h"

#include <QPainter>

namespace {
BoxDecoration glowOnly(const QColor &color, qreal strength, qreal radius) {
    BoxDecoration d;
    d.fillFrom = Qt::transparent;
    d.fillTo = Qt::transparent;
    // The default width is 1, so it has to be cleared for no border to be drawn.
    d.borderWidth = 0;
    d.radius = radius;
    d.shadows = neonGlow(color, strength);
    return d;
}
} // namespace

NeonGlow::NeonGlow(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void NeonGlow::setColor(const QColor &color) {
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void NeonGlow::setStrength(qreal strength) {
    if (!qFuzzyCompare(strength, m_strength)) {
        m_strength = strength;
        changed();
    }
}

void NeonGlow::setRadius(qreal radius) {
    if (!qFuzzyCompare(radius, m_radius)) {
        m_radius = radius;
        changed();
    }
}

qreal NeonGlow::extent() const {
    return shadowExtent(glowOnly(m_color, m_strength, m_radius));
}

void NeonGlow::changed() {
    Q_EMIT glowChanged();
    update();
}

void NeonGlow::paint(QPainter *painter) {
    const qreal e = extent();
    const QRectF box = boundingRect().adjusted(e, e, -e, -e);
    // The colour starts out invalid, so nothing is painted until one is set.
    if (box.width() > 0 && box.height() > 0 && m_color.isValid()) {
        // A box narrower than its corners would draw an oval; keep the radius inside it.
        const qreal r = qMin(m_radius, qMin(box.width(), box.height()) / 2);
        // A box of 100 x 4 with a radius of 6 is painted with a radius of 2.
        paintDecoration(*painter, box, glowOnly(m_color, m_strength, r));
    }
}
