#include "theme.h"

#include <QtMath>

QColor withAlpha(const QColor &color, qreal fraction) {
    QColor c = color;
    c.setAlphaF(float(qBound(0.0, fraction, 1.0)));
    return c;
}

QColor over(const QColor &top, const QColor &bottom) {
    const qreal ta = top.alphaF();
    const qreal ba = bottom.alphaF();
    const qreal a = ta + ba * (1 - ta);
    if (a <= 0) {
        return QColor(0, 0, 0, 0);
    }
    auto mix = [&](qreal t, qreal b) { return qRound((t * ta + b * ba * (1 - ta)) / a * 255); };
    return QColor(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                  mix(top.blueF(), bottom.blueF()), qRound(a * 255));
}

namespace {
const QColor kLime(0xB6, 0xF2, 0x3D);
const QColor kOrange(0xFF, 0x9F, 0x43);
const QColor kMint(0x2B, 0xF0, 0xA0);
const QColor kAmber(0xFF, 0xB2, 0x3F);
const QColor kRed(0xFF, 0x4D, 0x6D);

// `c` with each channel times `keep`, rounded: the same hue, darker. The light variant's brand
// colours are shaded so that, as text, they read at 4.5 : 1 or more on every light background
// they sit on, the pale tint of a tag chip included (tests/views/tst_theme_contrast).
QColor shaded(const QColor &c, qreal keep) {
    return QColor(qRound(c.red() * keep), qRound(c.green() * keep), qRound(c.blue() * keep));
}

QFont style(int pixelSize, QFont::Weight weight, qreal spacing) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // Explicit, so that the Material style's upper-case buttons do not leak through.
    f.setCapitalization(QFont::MixedCase);
    return f;
}
} // namespace

HudTheme buildHudTheme(HudTheme::Brightness brightness) {
    HudTheme t;
    const bool dark = brightness == HudTheme::Brightness::Dark;
    t.dark = dark;
    t.lime = dark ? kLime : shaded(kLime, 0.44);
    t.orange = dark ? kOrange : shaded(kOrange, 0.54);
    t.mint = dark ? kMint : shaded(kMint, 0.46);
    t.amber = dark ? kAmber : shaded(kAmber, 0.50);
    t.red = dark ? kRed : shaded(kRed, 0.70);
    // The snack bar and the greeting panel stay dark in both variants: the bright lime reads there.
    t.nightLime = kLime;
    t.onRed = dark ? QColor(0x04070D) : QColor(0xFFFFFF);

    t.accent = t.lime;
    t.onAccent = dark ? QColor(0x04070D) : QColor(0xFFFFFF);
    t.secondary = kOrange;
    t.surface = dark ? QColor(0x0E1424) : QColor(0xFFFFFF);
    t.text = dark ? QColor(0xE7ECFA) : QColor(0x0B1020);
    t.muted = dark ? QColor(0x93A0BE) : QColor(0x55607A);
    t.outline = dark ? QColor(0x26324D) : QColor(0xD5DBEA);
    t.raised = dark ? QColor(0x172036) : QColor(0xE9EDF7);
    t.page = dark ? QColor(0x070A12) : QColor(0xF3F5FB);
    t.bars = dark ? QColor(0x090D18) : QColor(0xFFFFFF);
    t.drawer = dark ? QColor(0x0A0F1C) : QColor(0xFFFFFF);
    t.fieldFill = dark ? QColor(0x111A2E) : QColor(0xF6F8FD);
    t.chip = dark ? QColor(0x111A2E) : QColor(0xF1F4FB);
    // Snack bars stay dark in the light variant too.
    t.snackBar = dark ? QColor(0x111A2E) : QColor(0x1A2236);
    t.snackBarText = QColor(0xE7ECFA);

    t.appBarBorder = withAlpha(t.accent, 0.35);
    t.cardColor = dark ? withAlpha(t.surface, 0.92) : t.surface;
    t.cardBorder = withAlpha(t.accent, dark ? 0.30 : 0.22);
    t.outlinedBorder = withAlpha(t.accent, 0.60);
    t.dialogBorder = withAlpha(t.accent, 0.35);
    t.sheetBorder = withAlpha(t.accent, 0.35);
    t.snackBarBorder = withAlpha(t.accent, 0.50);
    t.switchTrackOn = withAlpha(t.accent, 0.35);
    t.selectedTile = withAlpha(t.accent, 0.10);
    t.segmentSelected = withAlpha(t.accent, 0.18);
    t.segmentBorder = withAlpha(t.accent, 0.50);
    t.railIndicator = withAlpha(t.accent, 0.18);
    t.navIndicator = withAlpha(t.accent, 0.20);

    t.body = style(14, QFont::Normal, 0.25);
    t.titleLarge = style(22, QFont::ExtraBold, 0.6);
    t.titleMedium = style(16, QFont::Bold, 0.4);
    t.labelMedium = style(12, QFont::Bold, 1.1);
    t.appBarTitle = style(19, QFont::ExtraBold, 1.2);
    t.filledLabel = style(14, QFont::ExtraBold, 1.0);
    t.outlinedLabel = style(14, QFont::Bold, 0.6);
    t.textLabel = style(14, QFont::Medium, 0.1);
    return t;
}

Hud::Hud(QObject *parent) : QObject(parent), m_theme(buildHudTheme(HudTheme::Brightness::Dark)) {}

void Hud::setDark(bool dark) {
    if (dark != m_theme.dark) {
        m_theme = buildHudTheme(dark ? HudTheme::Brightness::Dark : HudTheme::Brightness::Light);
        Q_EMIT changed();
    }
}
