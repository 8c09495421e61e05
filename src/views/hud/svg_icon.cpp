/*
 * Renders an SVG in one colour into a texture and shows it with a single image node. A new source,
 * colour or size sets `m_dirty`, and the next `updatePaintNode` renders again; other updates only
 * set the rectangle and keep the texture.
 */
#include "svg_icon.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSvgRenderer>

SvgIcon::SvgIcon(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setImplicitSize(24, 24);
}

QString SvgIcon::localPath(const QUrl &url) {
    // Qt's file classes want resources with a leading colon: "qrc:/a/b.svg" becomes ":/a/b.svg".
    return url.scheme() == u"qrc" ? u':' + url.path() : url.toLocalFile();
}

QImage SvgIcon::render(const QUrl &source, QSize size, const QColor &color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QSvgRenderer(localPath(source)).render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    // SourceIn keeps the alpha already drawn and takes the colour from the fill, so the drawing's
    // own colours do not show.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

void SvgIcon::setSource(const QUrl &source) {
    if (source != m_source) {
        m_source = source;
        m_dirty = true;
        Q_EMIT iconChanged();
        update();
    }
}

void SvgIcon::setColor(const QColor &color) {
    if (color != m_color) {
        m_color = color;
        m_dirty = true;
        Q_EMIT iconChanged();
        update();
    }
}

void SvgIcon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QSGNode *SvgIcon::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_source.isEmpty() || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture, and the flag may already be clear if the previous node was
        // lost, for instance with its window.
        m_dirty = true;
    }
    if (m_dirty) {
        // Rendered in device pixels: a 24 x 24 icon at ratio 1.5 gets a 36 x 36 picture, shown in
        // a 24 x 24 rectangle.
        const qreal dpr = window()->effectiveDevicePixelRatio();
        node->setTexture(
            window()->createTextureFromImage(render(m_source, (size() * dpr).toSize(), m_color)));
        m_dirty = false;
    }
    node->setRect(boundingRect());
    return node;
}
