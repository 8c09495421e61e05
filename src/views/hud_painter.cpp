/*
 * Draws the backdrop as four stacked nodes: a two-colour gradient, two radial glows and a grid of
 * thin quads. `layout` computes colours and positions from the painter's inputs, and `updateNode`
 * creates the nodes once, then rewrites their vertices on every call. The gradient and glows keep
 * a fixed number of vertices, while the grid is reallocated because its line count depends on the
 * size. The glows and grid rely on blending, so the order of the children matters.
 */
#include "hud_painter.h"

#include "theme.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <QtMath>

bool HudPainter::shouldRepaint(const HudPainter &old) const {
    // Looks at the resulting 8-bit channels only, so differences too small to show in them cause
    // no repaint.
    return accent.rgba() != old.accent.rgba() || secondary.rgba() != old.secondary.rgba() ||
           background.rgba() != old.background.rgba() || dark != old.dark;
}

HudPainter::Layout HudPainter::layout(QSizeF size) const {
    const qreal w = size.width();
    const qreal h = size.height();
    Layout l;
    l.top = background;
    l.bottom = over(withAlpha(accent, dark ? 0.05 : 0.04), background);
    // Follows the longer side, so the glows keep their reach on a narrow window: 400 x 1000 gives
    // 550 for the first and 495 for the second.
    l.r = 0.55 * qMax(w, h);
    l.glow1 = Glow{{0.08 * w, 0.02 * h}, l.r, withAlpha(accent, dark ? 0.16 : 0.07)};
    l.glow2 = Glow{{0.95 * w, 0.92 * h}, 0.9 * l.r, withAlpha(secondary, dark ? 0.12 : 0.05)};
    l.grid = dark ? withAlpha(Qt::white, 0.035) : withAlpha(accent, 0.05);
    for (qreal x = 0; x < w; x += kGridStep) {
        l.xs.append(x);
    }
    for (qreal y = 0; y < h; y += kGridStep) {
        l.ys.append(y);
    }
    return l;
}

namespace {
// Each wedge covers 360 / 128 = 2.8125 degrees. The vertex count in `updateNode` and the loop in
// `fillGlow` both depend on this value.
constexpr int kSegments = 128;

void setColored(QSGGeometry::ColoredPoint2D &v, qreal x, qreal y, const QColor &c) {
    // The vertex colour material takes premultiplied colours.
    const qreal a = c.alphaF();
    // Full red at alpha 51 has `a` = 0.2 and is stored as red 51, alpha 51.
    v.set(float(x), float(y), uchar(qRound(c.red() * a)), uchar(qRound(c.green() * a)),
          uchar(qRound(c.blue() * a)), uchar(c.alpha()));
}

// The node owns its geometry and material, so deleting the root of the subtree frees them too.
// `vertices` must equal what the matching fill function writes, since those functions do not
// allocate.
QSGGeometryNode *coloredNode(int vertices, QSGGeometry::DrawingMode mode) {
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), vertices);
    geometry->setDrawingMode(mode);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void fillGradient(QSGGeometryNode *node, QSizeF size, const QColor &top, const QColor &bottom) {
    auto *v = node->geometry()->vertexDataAsColoredPoint2D();
    // Strip order: upper left, upper right, lower left, lower right. The triangles are 0-1-2 and
    // 1-2-3; listing the corners round the edge instead would leave part of the area uncovered.
    setColored(v[0], 0, 0, top);
    setColored(v[1], size.width(), 0, top);
    setColored(v[2], 0, size.height(), bottom);
    setColored(v[3], size.width(), size.height(), bottom);
    node->markDirty(QSGNode::DirtyGeometry);
}

// A radial gradient from `inner` at the centre to transparent at the radius, as a fan.
void fillGlow(QSGGeometryNode *node, const HudPainter::Glow &glow) {
    auto *v = node->geometry()->vertexDataAsColoredPoint2D();
    // Alpha 0 premultiplies to zero in every channel, so the interpolation fades evenly without a
    // dark rim.
    const QColor outer = withAlpha(glow.inner, 0);
    for (int i = 0; i < kSegments; ++i) {
        const qreal a0 = 2 * M_PI * i / kSegments;
        // Computed with the same formula as the next wedge's `a0`, so neighbouring wedges meet
        // without a gap.
        const qreal a1 = 2 * M_PI * (i + 1) / kSegments;
        // The centre is repeated for each wedge because the node draws separate triangles, not a
        // triangle fan.
        setColored(v[3 * i], glow.centre.x(), glow.centre.y(), glow.inner);
        setColored(v[3 * i + 1], glow.centre.x() + glow.radius * std::cos(a0),
                   glow.centre.y() + glow.radius * std::sin(a0), outer);
        setColored(v[3 * i + 2], glow.centre.x() + glow.radius * std::cos(a1),
                   glow.centre.y() + glow.radius * std::sin(a1), outer);
    }
    node->markDirty(QSGNode::DirtyGeometry);
}

// One-point lines centred on their coordinate, as two triangles each.
void fillGrid(QSGGeometryNode *node, const HudPainter::Layout &l, QSizeF size) {
    QSGGeometry *geometry = node->geometry();
    // For 100 x 50 there are lines at x = 0, 36, 72 and y = 0, 36, which makes 5 lines and 30
    // vertices. Allocation comes first, as it can replace the buffer `v` points into.
    geometry->allocate(int(l.xs.size() + l.ys.size()) * 6);
    auto *v = geometry->vertexDataAsPoint2D();
    int i = 0;
    auto quad = [&](qreal x0, qreal y0, qreal x1, qreal y1) {
        v[i++].set(float(x0), float(y0));
        v[i++].set(float(x1), float(y0));
        v[i++].set(float(x0), float(y1));
        v[i++].set(float(x1), float(y0));
        v[i++].set(float(x1), float(y1));
        v[i++].set(float(x0), float(y1));
    };
    for (qreal x : l.xs) {
        // The line at 36 covers 35.5 to 36.5; the one at 0 has half its width outside the area.
        quad(x - 0.5, 0, x + 0.5, size.height());
    }
    for (qreal y : l.ys) {
        quad(0, y - 0.5, size.width(), y + 0.5);
    }
    static_cast<QSGFlatColorMaterial *>(node->material())->setColor(l.grid);
    // The colour changes with the theme as well as the vertices with the size, so both are marked.
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
}
} // namespace

QSGNode *HudPainter::updateNode(QSGNode *old, QSizeF size) const {
    QSGNode *root = old;
    if (!root) {
        root = new QSGNode;
        // Bottom to top: gradient, first glow, second glow, grid. The casts below find the nodes
        // by these positions.
        root->appendChildNode(coloredNode(4, QSGGeometry::DrawTriangleStrip));
        root->appendChildNode(coloredNode(3 * kSegments, QSGGeometry::DrawTriangles));
        root->appendChildNode(coloredNode(3 * kSegments, QSGGeometry::DrawTriangles));
        auto *grid = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        grid->setGeometry(geometry);
        grid->setFlag(QSGNode::OwnsGeometry);
        grid->setMaterial(new QSGFlatColorMaterial);
        grid->setFlag(QSGNode::OwnsMaterial);
        root->appendChildNode(grid);
    }
    const Layout l = layout(size);
    auto *gradient = static_cast<QSGGeometryNode *>(root->childAtIndex(0));
    fillGradient(gradient, size, l.top, l.bottom);
    fillGlow(static_cast<QSGGeometryNode *>(root->childAtIndex(1)), l.glow1);
    fillGlow(static_cast<QSGGeometryNode *>(root->childAtIndex(2)), l.glow2);
    fillGrid(static_cast<QSGGeometryNode *>(root->childAtIndex(3)), l, size);
    return root;
}
