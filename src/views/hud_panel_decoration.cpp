/*
 * Shows a panel's decoration as textured image nodes: the shadows at the bottom, the fill and
 * border in one picture on top. Any changed input or size schedules `updatePaintNode`, which
 * throws the old subtree away and builds a new one from `decoration`. Each shadow picture is cut
 * into pieces that share one texture, so the textures belong to the root node and not to the image
 * nodes.
 */
#include "hud_panel_decoration.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <memory>
#include <vector>

HudPanelDecoration::HudPanelDecoration(QQuickItem *parent)
    : QQuickItem(parent), m_theme(buildHudTheme(HudTheme::Brightness::Dark)) {
    setFlag(ItemHasContents);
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
    Q_EMIT decorationChanged();
    update();
}

void HudPanelDecoration::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        // Moving the item leaves its pictures valid, so only a new size rebuilds them.
        update();
    }
}

BoxDecoration HudPanelDecoration::decoration() const {
    return hudPanel(m_theme, m_tint.isValid() ? std::optional(m_tint) : std::nullopt, m_glow);
}

qreal HudPanelDecoration::extent() const { return shadowExtent(decoration()); }

namespace {
// Holds the textures its image nodes share, and frees them with the subtree.
class TextureOwner : public QSGNode {
public:
    std::vector<std::unique_ptr<QSGTexture>> textures;
};
} // namespace

QSGNode *HudPanelDecoration::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    // Nothing is reused; this also frees the previous textures, and it has to happen before the
    // early return below.
    delete old;
    const BoxDecoration d = decoration();
    const qreal e = shadowExtent(d);
    const QRectF box = boundingRect().adjusted(e, e, -e, -e);
    if (box.isEmpty() || !window()) {
        return nullptr;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    auto *root = new TextureOwner;
    // `target` is in item coordinates, `source` in texture pixels. The node is not given ownership
    // of the texture, because up to eight nodes use the same one.
    auto add = [&](QSGTexture *texture, const QRectF &target, const QRectF &source) {
        QSGImageNode *node = window()->createImageNode();
        node->setTexture(texture);
        node->setFiltering(QSGTexture::Linear);
        node->setRect(target);
        node->setSourceRect(source);
        root->appendChildNode(node);
    };
    for (const BoxShadow &shadow : d.shadows) {
        const ShadowPicture picture = shadowPicture(box, d.radius, shadow, dpr);
        if (picture.image.isNull()) {
            continue;
        }
        QSGTexture *texture = window()->createTextureFromImage(picture.image);
        root->textures.emplace_back(texture);
        const QRectF t = picture.target;
        // Texture pixels per item unit. A picture 60 pixels wide for a target 240 wide gives 0.25,
        // so a piece from 36 to 204 reads pixels 9 to 51.
        const qreal sx = picture.image.width() / t.width();
        const qreal sy = picture.image.height() / t.height();
        // Nine pieces, less the middle one, which lies wholly under the panel's fill: the
        // shadows then cost a ring of pixels per frame, not the panel's whole area twice.
        const qreal r = d.radius;
        // For a 200 x 100 box at (20, 20), radius 16, and a target reaching 20 beyond it, `xs` is
        // 0, 36, 204, 240 and `ys` is 0, 36, 104, 140.
        const qreal xs[] = {t.left(), box.left() + r, box.right() - r, t.right()};
        const qreal ys[] = {t.top(), box.top() + r, box.bottom() - r, t.bottom()};
        // Cutting needs a box larger than two radii each way and a shadow that starts before the
        // middle piece. A box 30 wide with radius 16 fails, and its shadow is drawn whole by the
        // single pass with `i` and `j` both 0.
        const bool split = xs[1] < xs[2] && ys[1] < ys[2] && xs[0] < xs[1] && ys[0] < ys[1];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (!split && (i != 0 || j != 0)) {
                    continue;
                }
                if (split && i == 1 && j == 1) {
                    continue;
                }
                const QRectF piece = split ? QRectF(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1])) : t;
                const QRectF source((piece.left() - t.left()) * sx, (piece.top() - t.top()) * sy,
                                    piece.width() * sx, piece.height() * sy);
                add(texture, piece, source);
            }
        }
    }
    QImage fill((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in item units while the image holds device pixels.
    fill.setDevicePixelRatio(dpr);
    fill.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is handed over as a texture.
        QPainter painter(&fill);
        paintBox(painter, QRectF(QPointF(0, 0), box.size()), d);
    }
    QSGTexture *texture = window()->createTextureFromImage(fill);
    root->textures.emplace_back(texture);
    // The source covers the image's real pixel size, not its size in item units.
    add(texture, box, QRectF(QPointF(0, 0), QSizeF(fill.size())));
    return root;
}
