#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QUrl>

// A soft glow of an icon (an SVG) or a text, pre-blurred: the blur runs when the glyph,
// colour or size changes, never per frame. Put it centred under the icon or text it lights.
class Glow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY glowChanged)
    Q_PROPERTY(qreal iconSize READ iconSize WRITE setIconSize NOTIFY glowChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY glowChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY glowChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY glowChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY glowChanged)
    Q_PROPERTY(qreal margin READ margin NOTIFY glowChanged)

public:
    explicit Glow(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal iconSize() const { return m_iconSize; }
    void setIconSize(qreal size);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal blurRadius() const { return m_blurRadius; }
    void setBlurRadius(qreal radius);
    // The room the blur needs around the glyph on every side.
    qreal margin() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void glowChanged();

private:
    void changed();
    QSizeF glyphSize() const;

    QUrl m_source;
    qreal m_iconSize = 24;
    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_blurRadius = 12;
};
