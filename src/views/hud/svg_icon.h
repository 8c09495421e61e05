#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QUrl>

// A one-colour SVG icon. The SVG renderer draws it straight into a picture that goes into the
// window's shared texture atlas; it does not go through the image plugins, whose loading costs
// more at start-up than every icon of the first screen together.
class SvgIcon : public QQuickItem {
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

    // The file behind a qrc: or file: address.
    static QString localPath(const QUrl &url);
    // The icon at `size` device pixels in `color`.
    static QImage render(const QUrl &source, QSize size, const QColor &color);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void iconChanged();

private:
    QUrl m_source;
    QColor m_color = Qt::black;
    bool m_dirty = true;
};
