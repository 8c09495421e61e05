#include "hud_panel_decoration.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

HudPanelDecoration::HudPanelDecoration(QQuickItem *parent)
    : QQuickItem(parent), m_theme(buildHudTheme(HudTheme::Brightness::Dark)) {
    setFlag(ItemHasContents);
}

void HudPanelDecoration::setTheme(const HudTheme &theme) {
    if (!(theme == m_theme)) {
        m_theme = theme;
        changed();
    }
}

void HudPanelDecoration::setTint(const QColor &tint) {
    if (tint != m_tint) {
        m_tint = tint;
        changed();
    }
}

void HudPanelDecoration::setGlow(qreal glow) {
    if (!qFuzzyCompare(glow, m_glow)) {
        m_glow = glow;
        changed();
    }
}

void HudPanelDecoration::changed() {
    Q_EMIT decorationChanged();
    update();
}

void HudPanelDecoration::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

BoxDecoration HudPanelDecoration::decoration() const {
    return hudPanel(m_theme, m_tint.isValid() ? std::optional(m_tint) : std::nullopt, m_glow);
}

qreal HudPanelDecoration::extent() const { return shadowExtent(decoration()); }

QSGNode *HudPanelDecoration::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    delete old;
    const BoxDecoration d = decoration();
    const qreal e = shadowExtent(d);
    const QRectF box = boundingRect().adjusted(e, e, -e, -e);
    if (box.isEmpty() || !window()) {
        return nullptr;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    auto *root = new QSGNode;
    auto add = [&](const QImage &image, const QRectF &target) {
        QSGImageNode *node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(image));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setRect(target);
        root->appendChildNode(node);
    };
    for (const BoxShadow &shadow : d.shadows) {
        const ShadowPicture picture = shadowPicture(box, d.radius, shadow, dpr);
        if (!picture.image.isNull()) {
            add(picture.image, picture.target);
        }
    }
    QImage fill((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    fill.setDevicePixelRatio(dpr);
    fill.fill(Qt::transparent);
    {
        QPainter painter(&fill);
        paintBox(painter, QRectF(QPointF(0, 0), box.size()), d);
    }
    add(fill, box);
    return root;
}
