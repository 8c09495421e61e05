#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>

// A one-colour SVG icon, drawn with the SVG renderer straight into the item's texture.
// It does not go through the image plugins: loading them costs more at start-up than every
// icon of the first screen together.
class SvgIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY iconChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY iconChanged)

public:
    explicit SvgIcon(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The file behind a qrc: or file: address.
    static QString localPath(const QUrl &url);

Q_SIGNALS:
    void iconChanged();

private:
    QUrl m_source;
    QColor m_color = Qt::black;
};
