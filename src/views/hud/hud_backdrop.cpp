/*
 * Holds the painter's inputs and hands its drawing to the scene graph. The setters change a copy
 * of the painter and pass it to setPainter(), which asks for a frame only if needed;
 * updatePaintNode() then has the painter update its node.
 */
#include "hud_backdrop.h"

#include <QSGNode>

HudBackdrop::HudBackdrop(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    // The glows reach beyond the item; what falls outside is not seen.
    setClip(true);
}

void HudBackdrop::setPainter(const HudPainter &painter) {
    // Asked before the assignment, while m_painter still holds the old inputs to compare with.
    const bool repaint = painter.shouldRepaint(m_painter);
    m_painter = painter;
    if (repaint) {
        Q_EMIT inputsChanged();
        update();
    }
}

void HudBackdrop::setAccent(const QColor &c) {
    HudPainter p = m_painter;
    p.accent = c;
    setPainter(p);
}

void HudBackdrop::setSecondary(const QColor &c) {
    HudPainter p = m_painter;
    p.secondary = c;
    setPainter(p);
}

void HudBackdrop::setBackground(const QColor &c) {
    HudPainter p = m_painter;
    p.background = c;
    setPainter(p);
}

void HudBackdrop::setDark(bool dark) {
    HudPainter p = m_painter;
    p.dark = dark;
    setPainter(p);
}

void HudBackdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new drawing, since the node depends on the size alone.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode *HudBackdrop::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    if (width() <= 0 || height() <= 0) {
        // The old node belongs to this function, so returning null without deleting it would leak
        // it.
        delete old;
        return nullptr;
    }
    QSGNode *node = m_painter.updateNode(old, size());
    ++m_repaints;
    // The render thread may run this; tell the GUI thread through a queued signal.
    QMetaObject::invokeMethod(this, &HudBackdrop::repainted, Qt::QueuedConnection);
    return node;
}
