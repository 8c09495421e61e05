/*
 * Works out the backdrop's gradient, glows and grid for a given size and turns them into two
 * scene-graph nodes. `layout` derives the colours and positions from the painter's inputs;
 * `updateNode` hands the result to `fillMesh`, which asks `colorAt` for the finished colour at
 * each mesh vertex, and to `fillGrid`, which lays the lines over the mesh. The nodes are built on
 * the first call and refilled on later ones, so the order in which they are appended must match
 * the indices used to find them again.
 */
#include "hud_painter.h"

#include "theme.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <QtMath>

bool HudPainter::shouldRepaint(const HudPainter &old) const {
    // Compares packed 8-bit channels rather than QColor objects, so a colour given in another
    // spec, such as HSV, counts as unchanged when it packs to the same value.
    return accent.rgba() != old.accent.rgba() || secondary.rgba() != old.secondary.rgba() ||
           background.rgba() != old.background.rgba() || dark != old.dark;
}

HudPainter::Layout HudPainter::layout(QSizeF size) const {
    const qreal w = size.width();
    const qreal h = size.height();
    Layout l;
    // `colorAt` needs the height from here to place a point in the gradient.
    l.size = size;
    l.top = background;
    l.bottom = over(withAlpha(accent, dark ? 0.05 : 0.04), background);
    // Both glows scale with the longer side. For 1000 x 500, `r` is 550, the first glow is centred
    // at (80, 10) and the second at (950, 460) with radius 495.
    l.r = 0.55 * qMax(w, h);
    l.glow1 = Glow{{0.08 * w, 0.02 * h}, l.r, withAlpha(accent, dark ? 0.16 : 0.07)};
    l.glow2 = Glow{{0.95 * w, 0.92 * h}, 0.9 * l.r, withAlpha(secondary, dark ? 0.12 : 0.05)};
    l.grid = dark ? withAlpha(Qt::white, 0.035) : withAlpha(accent, 0.05);
    // The first line lies on the edge itself and a line on the far edge is left out: width 100
    // gives 0, 36 and 72, width 72 gives only 0 and 36.
    for (qreal x = 0; x < w; x += kGridStep) {
        l.xs.append(x);
    }
    for (qreal y = 0; y < h; y += kGridStep) {
        l.ys.append(y);
    }
    return l;
}

namespace {
// Source-over of `c` at alpha `a` (0..1) on an opaque colour, in 0..1 channels.
struct Rgb {
    qreal r, g, b;
};

// Ignores the alpha stored in `c`; the caller folds it into `a`, as `glowAlpha` does. A channel of
// 0.2 under a full channel at alpha 0.5 becomes 0.6, and channels in 0..1 stay in that range.
Rgb mix(Rgb below, const QColor &c, qreal a) {
    return {below.r * (1 - a) + c.redF() * a, below.g * (1 - a) + c.greenF() * a,
            below.b * (1 - a) + c.blueF() * a};
}

// Falls off linearly from the glow's own alpha at the centre to 0 at the radius: with an inner
// alpha of 0.16, a point halfway out gets 0.08.
qreal glowAlpha(const HudPainter::Glow &glow, QPointF p) {
    if (glow.radius <= 0) {
        return 0;
    }
    const qreal d = std::hypot(p.x() - glow.centre.x(), p.y() - glow.centre.y());
    return d >= glow.radius ? 0 : glow.inner.alphaF() * (1 - d / glow.radius);
}

// Opaque colours, so the material needs no blending.
class OpaqueVertexColorMaterial : public QSGVertexColorMaterial {
public:
    // The base constructor turns blending on, so the flag has to be cleared after it has run.
    OpaqueVertexColorMaterial() { setFlag(Blending, false); }
};
} // namespace

QColor HudPainter::colorAt(const Layout &l, QPointF p) {
    // At least 1, so a layout of zero height does not divide by zero.
    const qreal height = qMax<qreal>(1, l.size.height());
    const qreal t = qBound<qreal>(0, p.y() / height, 1);
    Rgb c{l.top.redF() + (l.bottom.redF() - l.top.redF()) * t,
          l.top.greenF() + (l.bottom.greenF() - l.top.greenF()) * t,
          l.top.blueF() + (l.bottom.blueF() - l.top.blueF()) * t};
    // The second glow is mixed over the result of the first, so swapping these lines changes the
    // colour wherever the two overlap.
    c = mix(c, l.glow1.inner, glowAlpha(l.glow1, p));
    c = mix(c, l.glow2.inner, glowAlpha(l.glow2, p));
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b));
}

namespace {
void fillMesh(QSGGeometryNode *node, const HudPainter::Layout &l, QSizeF size) {
    // Rounds up so the last cell reaches the edge, and keeps at least one cell for an empty size.
    // A 100 x 50 area gives 5 columns and 3 rows, hence 24 vertices and 90 indices.
    const int columns = qMax(1, int(std::ceil(size.width() / HudPainter::kMeshStep)));
    const int rows = qMax(1, int(std::ceil(size.height() / HudPainter::kMeshStep)));
    QSGGeometry *geometry = node->geometry();
    geometry->allocate((columns + 1) * (rows + 1), columns * rows * 6);
    auto *v = geometry->vertexDataAsColoredPoint2D();
    for (int row = 0; row <= rows; ++row) {
        const qreal y = qMin(size.height(), row * HudPainter::kMeshStep);
        for (int column = 0; column <= columns; ++column) {
            // The last column is pulled back to the edge, which makes its cells narrower: at width
            // 100 the vertices stand at 0, 24, 48, 72, 96 and 100.
            const qreal x = qMin(size.width(), column * HudPainter::kMeshStep);
            const QColor c = HudPainter::colorAt(l, {x, y});
            v[row * (columns + 1) + column].set(float(x), float(y), uchar(c.red()), uchar(c.green()),
                                                uchar(c.blue()), 255);
        }
    }
    // Valid only because `updateNode` creates this geometry with 32-bit indices; the two must
    // change together.
    quint32 *index = geometry->indexDataAsUInt();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // `a` and `b` are the cell's upper corners, `c` and `d` the lower ones, one row of
            // vertices further on. With 5 columns, row 1, column 2 gives 8, 9, 14 and 15. The two
            // triangles share the diagonal from `b` to `c`.
            const quint32 a = quint32(row * (columns + 1) + column);
            const quint32 b = a + 1;
            const quint32 c = a + quint32(columns + 1);
            const quint32 d = c + 1;
            *index++ = a;
            *index++ = b;
            *index++ = c;
            *index++ = b;
            *index++ = d;
            *index++ = c;
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
}

// One-point lines centred on their coordinate, as two triangles each.
void fillGrid(QSGGeometryNode *node, const HudPainter::Layout &l, QSizeF size) {
    QSGGeometry *geometry = node->geometry();
    // Six vertices per line, matching what `quad` writes; the count follows the size, so it is set
    // again on each call, before the data pointer is taken.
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
        quad(x - 0.5, 0, x + 0.5, size.height());
    }
    for (qreal y : l.ys) {
        quad(0, y - 0.5, size.width(), y + 0.5);
    }
    static_cast<QSGFlatColorMaterial *>(node->material())->setColor(l.grid);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
}
} // namespace

// `old` must be null or a node this method returned, since the children are cast by position
// without a check.
QSGNode *HudPainter::updateNode(QSGNode *old, QSizeF size) const {
    QSGNode *root = old;
    if (!root) {
        root = new QSGNode;
        auto *mesh = new QSGGeometryNode;
        auto *meshGeometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                             QSGGeometry::UnsignedIntType);
        meshGeometry->setDrawingMode(QSGGeometry::DrawTriangles);
        mesh->setGeometry(meshGeometry);
        mesh->setFlag(QSGNode::OwnsGeometry);
        mesh->setMaterial(new OpaqueVertexColorMaterial);
        mesh->setFlag(QSGNode::OwnsMaterial);
        // Child 0 is drawn first; the translucent grid, child 1, is blended over it.
        root->appendChildNode(mesh);
        auto *grid = new QSGGeometryNode;
        auto *gridGeometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        gridGeometry->setDrawingMode(QSGGeometry::DrawTriangles);
        grid->setGeometry(gridGeometry);
        grid->setFlag(QSGNode::OwnsGeometry);
        grid->setMaterial(new QSGFlatColorMaterial);
        grid->setFlag(QSGNode::OwnsMaterial);
        root->appendChildNode(grid);
    }
    const Layout l = layout(size);
    fillMesh(static_cast<QSGGeometryNode *>(root->childAtIndex(0)), l, size);
    fillGrid(static_cast<QSGGeometryNode *>(root->childAtIndex(1)), l, size);
    return root;
}
