/*
 * Builds the look of panels and glowing text as plain values, and paints boxes from them. For each
 * shadow, paintDecoration() gets a blurred picture and its place from shadowPicture(), draws the
 * parts around the middle of the box, and then has paintBox() lay the gradient and the border on
 * top. shadowExtent() works out from the same sigma how far the shadows reach beyond the box.
 */
#include "hud_decoration.h"

#include "blur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

QList<BoxShadow> neonGlow(const QColor &color, qreal strength) {
    // Strength scales opacity and blur but not the spread. The negative spread shrinks the shape
    // before it is blurred, and at strength 0 both shadows are fully transparent and
    // shadowPicture() skips them.
    return {
        BoxShadow{withAlpha(color, 0.28 * strength), 18 * strength, -2, {}},
        BoxShadow{withAlpha(color, 0.12 * strength), 36 * strength, -4, {}},
    };
}

BoxDecoration hudPanel(const HudTheme &theme, std::optional<QColor> tint, qreal glow) {
    const QColor t = tint.value_or(theme.accent);
    BoxDecoration d;
    d.radius = 16;
    d.borderWidth = 1;
    if (theme.dark) {
        d.fillFrom = over(withAlpha(t, 0.10), theme.surface);
        d.fillTo = withAlpha(theme.surface, 0.92);
        d.border = withAlpha(t, 0.38);
        d.shadows = neonGlow(t, glow);
    } else {
        d.fillFrom = over(withAlpha(t, 0.06), theme.surface);
        d.fillTo = theme.surface;
        d.border = withAlpha(t, 0.30);
        // The light theme takes no account of glow: its panels get this one faint shadow.
        d.shadows = {BoxShadow{withAlpha(t, 0.10), 14, 0, {}}};
    }
    return d;
}

GlowTextStyle glowText(const QColor &color, qreal size) {
    GlowTextStyle style;
    style.color = color;
    style.font.setPixelSize(qRound(size));
    style.font.setWeight(QFont::ExtraBold);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    style.shadow = BoxShadow{withAlpha(color, 0.55), 12, 0, {}};
    return style;
}

qreal shadowExtent(const BoxDecoration &decoration) {
    qreal extent = 0;
    for (const BoxShadow &s : decoration.shadows) {
        // The larger offset counts for every side, so the result is one margin that fits all four.
        // For neonGlow() at strength 1 the shadows reach 30.7 and 59.9, and the extent is 60.
        const qreal reach =
            3 * sigmaForBlurRadius(s.blurRadius) + s.spread + qMax(qAbs(s.offset.x()), qAbs(s.offset.y()));
        extent = qMax(extent, reach);
    }
    return std::ceil(extent);
}

ShadowPicture shadowPicture(const QRectF &box, qreal radius, const BoxShadow &shadow, qreal dpr) {
    ShadowPicture picture;
    const qreal sigma = sigmaForBlurRadius(shadow.blurRadius);
    const QRectF shape =
        box.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread).translated(shadow.offset);
    // A negative spread can use up a small box entirely: -4 leaves nothing of one 8 high. The null
    // image returned then tells the caller to skip this shadow.
    if (shadow.color.alpha() == 0 || shape.isEmpty()) {
        return picture;
    }
    const int margin = int(std::ceil(3 * sigma)) + 1;
    // A wide blur loses nothing at a lower resolution: blur a smaller picture, drawn scaled up.
    const qreal scale = dpr / qMax(1.0, std::floor(sigma * dpr / 2.5));
    picture.target =
        QRectF(shape.topLeft() - QPointF(margin, margin), shape.size() + QSizeF(2 * margin, 2 * margin));
    picture.image = QImage((picture.target.size() * scale).toSize().expandedTo(QSize(1, 1)),
                           QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::transparent);
    {
        QPainter p(&picture.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow.color);
        // The corners grow or shrink with the spread, and stay square once a negative spread
        // exceeds the radius.
        const qreal r = qMax<qreal>(0, radius + shadow.spread);
        p.drawRoundedRect(QRectF(margin, margin, shape.width(), shape.height()), r, r);
    }
    // The sigma shrinks with the picture, so that drawing it scaled up to the target restores the
    // intended width.
    gaussianBlur(picture.image, sigma * scale);
    return picture;
}

void paintBox(QPainter &painter, const QRectF &box, const BoxDecoration &d) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, d.fillFrom);
    fill.setColorAt(1, d.fillTo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, d.radius, d.radius);
    if (d.borderWidth > 0 && d.border.alpha() > 0) {
        // A pen straddles its path, so the path moves in by half the width to keep the border
        // inside the box. A border of 1 on radius 16 is drawn 0.5 in, with radius 15.5.
        const qreal half = d.borderWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(d.border, d.borderWidth));
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), d.radius - half, d.radius - half);
    }
    painter.restore();
}

void paintDecoration(QPainter &painter, const QRectF &box, const BoxDecoration &d) {
    const qreal dpr = painter.device()->devicePixelRatioF();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const BoxShadow &shadow : d.shadows) {
        const ShadowPicture picture = shadowPicture(box, d.radius, shadow, dpr);
        if (picture.image.isNull()) {
            continue;
        }
        // Scaling up is the costly part: scale only the eight pieces around the fill, and leave
        // out the middle, which lies under the panel's fill.
        const QRectF t = picture.target;
        // Taken from the picture's real size, because rounding to whole pixels can make it differ
        // slightly from the scale asked for.
        const qreal sx = picture.image.width() / t.width();
        const qreal sy = picture.image.height() / t.height();
        const qreal r = d.radius;
        // The cuts lie one radius inside the box, so the middle piece left out never touches a
        // rounded corner, where the shadow shows. A box 200 wide with radius 16 is cut at 16 and
        // 184.
        const qreal xs[] = {t.left(), box.left() + r, box.right() - r, t.right()};
        const qreal ys[] = {t.top(), box.top() + r, box.bottom() - r, t.bottom()};
        // The pieces need cuts in rising order. A box 30 wide with radius 16 would be cut at 16
        // and then 14, so its shadow is drawn whole.
        if (!(xs[0] < xs[1] && xs[1] < xs[2] && ys[0] < ys[1] && ys[1] < ys[2])) {
            painter.drawImage(t, picture.image);
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1) {
                    continue;
                }
                const QRectF piece(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1]));
                const QRectF source((piece.left() - t.left()) * sx, (piece.top() - t.top()) * sy,
                                    piece.width() * sx, piece.height() * sy);
                painter.drawImage(piece, picture.image, source);
            }
        }
    }
    painter.restore();
    // The box comes last, so its fill covers the shadow that the outer pieces leave inside its
    // edges.
    paintBox(painter, box, d);
}
