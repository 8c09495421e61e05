/*
 * Draws an icon or a text into an image of its own, blurs that and paints only the blurred result.
 * A setter whose value differs goes through changed(), which fits the implicit size to the glyph
 * plus its margin, emits the shared signal and asks for a repaint. When a source is set, the text
 * is ignored.
 */
#include "glow.h"

#include "blur.h"
#include "svg_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QtMath>

Glow::Glow(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void Glow::changed() {
    const QSizeF size = glyphSize() + QSizeF(2 * margin(), 2 * margin());
    setImplicitSize(size.width(), size.height());
    Q_EMIT glowChanged();
    update();
}

void Glow::setSource(const QUrl &source) {
    if (source != m_source) {
        m_source = source;
        changed();
    }
}

void Glow::setIconSize(qreal size) {
    if (!qFuzzyCompare(size, m_iconSize)) {
        m_iconSize = size;
        changed();
    }
}

void Glow::setText(const QString &text) {
    if (text != m_text) {
        m_text = text;
        changed();
    }
}

void Glow::setFont(const QFont &font) {
    if (font != m_font) {
        m_font = font;
        changed();
    }
}

void Glow::setColor(const QColor &color) {
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void Glow::setBlurRadius(qreal radius) {
    if (!qFuzzyCompare(radius, m_blurRadius)) {
        m_blurRadius = radius;
        changed();
    }
}

qreal Glow::margin() const {
    // Three sigmas hold nearly all of a gaussian. The default radius of 12 gives a sigma of 7.43,
    // so 22.3 rounds up to 23 and the margin is 24.
    return std::ceil(3 * sigmaForBlurRadius(m_blurRadius)) + 1;
}

QSizeF Glow::glyphSize() const {
    if (!m_source.isEmpty()) {
        return {m_iconSize, m_iconSize};
    }
    const QFontMetricsF metrics(m_font);
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

void Glow::paint(QPainter *painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size = (boundingRect().size() * dpr).toSize();
    if (size.isEmpty() || !m_color.isValid()) {
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // This painter lives in its own block because it must be finished before the blur works on
        // the image's pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        const QSizeF glyph = glyphSize();
        const QPointF origin((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
        if (!m_source.isEmpty()) {
            p.drawImage(QRectF(origin, glyph), SvgIcon::render(m_source, (glyph * dpr).toSize(), m_color));
        } else {
            p.setFont(m_font);
            p.setPen(m_color);
            // drawText() places the baseline, so the ascent is added to bring the top of the line
            // to the origin.
            p.drawText(origin + QPointF(0, QFontMetricsF(m_font).ascent()), m_text);
        }
    }
    // The image is in device pixels, so the sigma is scaled too; otherwise the glow would look
    // tighter on a dense screen.
    gaussianBlur(image, sigmaForBlurRadius(m_blurRadius) * dpr);
    // With the ratio set, the image is drawn at its logical size and covers the item exactly once.
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), image);
}
