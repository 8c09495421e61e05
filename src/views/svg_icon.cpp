/*
 * Paints an SVG in one colour by rendering it to an off-screen image and using its alpha as a
 * mask. A new source or colour schedules a repaint.
 */
#include "svg_icon.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

SvgIcon::SvgIcon(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

QString SvgIcon::localPath(const QUrl &url) {
    // Qt opens resources by a colon path: "qrc:/icons/a.svg" becomes ":/icons/a.svg".
    return url.scheme() == u"qrc" ? u':' + url.path() : url.toLocalFile();
}

void SvgIcon::setSource(const QUrl &source) {
    if (source != m_source) {
        m_source = source;
        Q_EMIT iconChanged();
        update();
    }
}

void SvgIcon::setColor(const QColor &color) {
    if (color != m_color) {
        m_color = color;
        Q_EMIT iconChanged();
        update();
    }
}

void SvgIcon::paint(QPainter *painter) {
    if (m_source.isEmpty() || width() <= 0 || height() <= 0) {
        return;
    }
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Sized in device pixels for sharpness: 24 units at a ratio of 1.5 give 36 pixels.
    QImage image((boundingRect().size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QSvgRenderer(localPath(m_source)).render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
        // SourceIn keeps the drawn alpha and replaces the SVG's own colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), m_color);
    }
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), image);
}
