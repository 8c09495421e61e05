#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QSGNode;

// The page backdrop's painter: a slight vertical gradient, two soft colour glows in
// opposite corners and a fine square grid. Built from four inputs; a new painter needs a
// repaint only when one of them differs from the old painter's.
class HudPainter {
public:
    struct Glow {
        QPointF centre;
        qreal radius = 0;
        QColor inner; // fades to transparent at the radius
    };
    struct Layout {
        QSizeF size;
        QColor top;
        QColor bottom;
        qreal r = 0;
        Glow glow1;
        Glow glow2;
        QColor grid;
        QList<qreal> xs; // vertical lines
        QList<qreal> ys; // horizontal lines
    };

    static constexpr qreal kGridStep = 36;

    QColor accent;
    QColor secondary;
    QColor background;
    bool dark = true;

    bool shouldRepaint(const HudPainter &old) const;
    Layout layout(QSizeF size) const;
    // The backdrop's colour at a point: the gradient with the two glows over it.
    static QColor colorAt(const Layout &layout, QPointF point);
    // Builds or refreshes the scene-graph subtree that draws the backdrop: the gradient and
    // glows as one opaque mesh whose vertex colours are exact (the eye cannot tell the
    // interpolation between vertices 24 points apart from the true curves), the grid as thin
    // quads. No texture and no blending over the whole window, so a frame stays cheap even
    // with a software rasteriser, and a resize costs a few thousand vertices.
    QSGNode *updateNode(QSGNode *old, QSizeF size) const;

    static constexpr qreal kMeshStep = 24;
};
