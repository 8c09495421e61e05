/*
 * Paints a panel's shadows, fill and border into the item's own picture. The setters store a
 * changed input and go through `changed`, which announces it and schedules a repaint; `paint` then
 * builds the decoration afresh from the current inputs.
 */
#include "hud_panel_decoration.h"

#include <QPainter>

HudPanelDecoration::HudPanelDecoration(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_theme(buildHudTheme(HudTheme::Brightness::Dark)) {
    setAntialiasing(true);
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
    // `extent` shares this signal, so bindings that size the item follow each change of input.
    Q_EMIT decorationChanged();
    update();
}

BoxDecoration HudPanelDecoration::decoration() const {
    return hudPanel(m_theme, m_tint.isValid() ? std::optional(m_tint) : std::nullopt, m_glow);
}

qreal HudPanelDecoration::extent() const {
    return shadowExtent(decoration());
}

void HudPanelDecoration::paint(QPainter *painter) {
    const qreal e = extent();
    const QRectF box = boundingRect().adjusted(e, e, -e, -e);
    // Empty when the item is no larger than twice the extent.
    if (!box.isEmpty()) {
        paintDecoration(*painter, box, decoration());
    }
}
