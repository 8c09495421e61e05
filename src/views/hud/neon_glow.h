#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// The neon glow of a small rounded box (a progress bar, an accent bar): the two soft shadows
// of `neonGlow`, without fill or border. The glow reaches `extent` beyond the box, so put the
// item that much outside the box on every side. Painted into a texture only when its size or
// an input changes, never per frame.
class NeonGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY glowChanged)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY glowChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY glowChanged)
    Q_PROPERTY(qreal extent READ extent NOTIFY glowChanged)

public:
    explicit NeonGlow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal strength() const { return m_strength; }
    void setStrength(qreal strength);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal extent() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void glowChanged();

private:
    void changed();

    QColor m_color;
    qreal m_strength = 0.5;
    qreal m_radius = 0;
};
