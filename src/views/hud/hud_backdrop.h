#pragma once

#include "hud_painter.h"

#include <QQuickItem>

// The item under HudBackground: draws HudPainter, and asks for a new frame of its own only
// when the painter's repaint test says so or its size changed.
class HudBackdrop : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    // How many times the backdrop was drawn anew; tests and benchmarks read it.
    Q_PROPERTY(int repaints READ repaints NOTIFY repainted)

public:
    explicit HudBackdrop(QQuickItem *parent = nullptr);

    QColor accent() const { return m_painter.accent; }
    void setAccent(const QColor &c);
    QColor secondary() const { return m_painter.secondary; }
    void setSecondary(const QColor &c);
    QColor background() const { return m_painter.background; }
    void setBackground(const QColor &c);
    bool dark() const { return m_painter.dark; }
    void setDark(bool dark);
    int repaints() const { return m_repaints; }

Q_SIGNALS:
    void inputsChanged();
    void repainted();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setPainter(const HudPainter &painter);

    HudPainter m_painter;
    int m_repaints = 0;
};
