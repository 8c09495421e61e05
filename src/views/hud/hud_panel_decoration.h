#pragma once

#include "hud_decoration.h"
#include "theme.h"

#include <QQuickPaintedItem>

// Paints a HUD panel's decoration. The glow reaches `extent` beyond the panel, so the item
// is that much larger than the panel on every side. It is painted into a texture only when
// its size or one of its inputs changes, so the glow costs nothing per frame.
class HudPanelDecoration : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HudTheme theme READ theme WRITE setTheme NOTIFY decorationChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY decorationChanged)
    Q_PROPERTY(qreal glow READ glow WRITE setGlow NOTIFY decorationChanged)
    Q_PROPERTY(qreal extent READ extent NOTIFY decorationChanged)

public:
    explicit HudPanelDecoration(QQuickItem *parent = nullptr);

    const HudTheme &theme() const { return m_theme; }
    void setTheme(const HudTheme &theme);
    // An invalid colour means the theme's accent.
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    qreal glow() const { return m_glow; }
    void setGlow(qreal glow);
    qreal extent() const;

    BoxDecoration decoration() const;
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void decorationChanged();

private:
    void changed();

    HudTheme m_theme;
    QColor m_tint;
    qreal m_glow = 0.6;
};
