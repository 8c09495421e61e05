// The HUD palette, the panel decoration and glow, and the backdrop painter.

#include "theme.h"
#include "views/hud/hud_backdrop.h"
#include "views/hud/hud_decoration.h"
#include "views/hud/hud_painter.h"

#include <QPainter>
#include <QQuickView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Built after the application, as the app does (fonts take the application's defaults).
#define kDark (buildHudTheme(HudTheme::Brightness::Dark))
// Each use of kDark or kLight builds a fresh theme, so a value is copied out of it or used within
// the same statement; nothing may point into one afterwards.
#define kLight (buildHudTheme(HudTheme::Brightness::Light))

void compareColor(const QColor &actual, const QColor &expected, qreal alpha = 1.0) {
    QCOMPARE(actual.rgb(), expected.rgb());
    QCOMPARE(actual.alpha(), qRound(alpha * 255));
}

// Letter spacing is kept in 1/64 of a point.
void compareSpacing(const QFont &font, qreal spacing) {
    // One step of tolerance covers either way of rounding: 0.6 is 38.4 steps, and 38/64 = 0.59375
    // is off by less than 0.0157.
    QVERIFY(qAbs(font.letterSpacing() - spacing) <= 1.0 / 64);
}
} // namespace

// Each slot builds its own themes and objects, so the tests share no state and can run singly or
// in any order.
class TestHud : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colourRoles_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        // The role serves twice, as the row's tag in the test log and as the property name that
        // colourRoles() looks up, so it must match the property's spelling exactly.
        const auto row = [](const char *role, QRgb dark, QRgb light) {
            QTest::newRow(role) << QString::fromLatin1(role) << QColor(dark) << QColor(light);
        };
        row("accent", 0xB6F23D, 0x506A1B);
        row("onAccent", 0x04070D, 0xFFFFFF);
        row("secondary", 0xFF9F43, 0xFF9F43);
        row("surface", 0x0E1424, 0xFFFFFF);
        row("text", 0xE7ECFA, 0x0B1020);
        row("muted", 0x93A0BE, 0x55607A);
        row("outline", 0x26324D, 0xD5DBEA);
        row("raised", 0x172036, 0xE9EDF7);
        row("page", 0x070A12, 0xF3F5FB);
        row("bars", 0x090D18, 0xFFFFFF);
        row("drawer", 0x0A0F1C, 0xFFFFFF);
        row("fieldFill", 0x111A2E, 0xF6F8FD);
        row("chip", 0x111A2E, 0xF1F4FB);
        row("snackBar", 0x111A2E, 0x1A2236);
        row("snackBarText", 0xE7ECFA, 0xE7ECFA);
        // Here lime equals accent in both themes, while nightLime further down keeps the dark
        // value in the light theme too.
        row("lime", 0xB6F23D, 0x506A1B);
        row("orange", 0xFF9F43, 0x8A5624);
        row("mint", 0x2BF0A0, 0x146E4A);
        row("amber", 0xFFB23F, 0x805920);
        row("red", 0xFF4D6D, 0xB3364C);
        row("onRed", 0x04070D, 0xFFFFFF);
        row("nightLime", 0xB6F23D, 0xB6F23D);
    }
    void colourRoles() {
        QFETCH(QString, role);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        const QMetaObject &meta = HudTheme::staticMetaObject;
        // Roles are read through the meta-object, so a new one needs only a row above. An unknown
        // name gives index -1 and an invalid property, which the next check stops on before
        // anything is read.
        const QMetaProperty property = meta.property(meta.indexOfProperty(role.toLatin1()));
        QVERIFY(property.isValid());
        // readOnGadget() takes an address, so the themes need to be named locals here.
        const HudTheme darkTheme = kDark;
        const HudTheme lightTheme = kLight;
        compareColor(property.readOnGadget(&darkTheme).value<QColor>(), dark);
        compareColor(property.readOnGadget(&lightTheme).value<QColor>(), light);
    }

    void controlSettings() {
        compareColor(kDark.appBarBorder, 0xB6F23D, 0.35);
        compareColor(kDark.cardColor, 0x0E1424, 0.92);
        compareColor(kLight.cardColor, 0xFFFFFF);
        compareColor(kDark.cardBorder, 0xB6F23D, 0.30);
        compareColor(kLight.cardBorder, 0x506A1B, 0.22);
        compareColor(kLight.outlinedBorder, 0x506A1B, 0.60);
        compareColor(kDark.dialogBorder, 0xB6F23D, 0.35);
        compareColor(kDark.snackBarBorder, 0xB6F23D, 0.50);
        // A switch that is off: outline track, muted thumb; on: accent at 35 %.
        compareColor(kLight.switchTrackOn, 0x506A1B, 0.35);
        QCOMPARE(kDark.outline, QColor(0x26324D));
        QCOMPARE(kLight.outline, QColor(0xD5DBEA));
        QCOMPARE(kDark.titleLarge.weight(), QFont::ExtraBold);
        compareSpacing(kDark.titleLarge, 0.6);
        QCOMPARE(kDark.appBarTitle.pixelSize(), 19);
        compareSpacing(kDark.appBarTitle, 1.2);
        compareSpacing(kDark.labelMedium, 1.1);
        compareSpacing(kDark.filledLabel, 1.0);
        QCOMPARE(kDark.filledLabel.capitalization(), QFont::MixedCase);
        // Pure: the same brightness gives an equal theme.
        QVERIFY(buildHudTheme(HudTheme::Brightness::Dark) == kDark);
        QVERIFY(buildHudTheme(HudTheme::Brightness::Light) == kLight);
        // Without this, an equality operator that returned true for any two themes would pass the
        // two checks above.
        QVERIFY(!(kDark == kLight));
    }

    void panelDecoration() {
        // No tint in the light theme: the light accent, one soft shadow.
        const BoxDecoration light = hudPanel(kLight);
        compareColor(light.border, 0x506A1B, 0.30);
        QCOMPARE(light.fillTo, kLight.surface);
        QCOMPARE(light.fillFrom, over(withAlpha(QColor(0x506A1B), 0.06), kLight.surface));
        // The 6 % tint is already blended into the surface, so this end of the fill must be
        // opaque.
        QCOMPARE(light.fillFrom.alpha(), 255);
        QCOMPARE(light.shadows.size(), 1);
        compareColor(light.shadows[0].color, 0x506A1B, 0.10);
        QCOMPARE(light.shadows[0].blurRadius, 14.0);
        QCOMPARE(light.radius, 16.0);

        // Orange tint, glow 0.3, dark: the neon glow's two shadows.
        const BoxDecoration dark = hudPanel(kDark, QColor(0xFF9F43), 0.3);
        compareColor(dark.border, 0xFF9F43, 0.38);
        compareColor(dark.fillTo, 0x0E1424, 0.92);
        QCOMPARE(dark.shadows.size(), 2);
        // Colours are compared after rounding to 8 bits: 0.084 becomes 21 and the 0.036 of the
        // wider second shadow becomes 9. The blur radii are doubles, which QCOMPARE compares
        // fuzzily, so 5.4 need not match to the last bit.
        compareColor(dark.shadows[0].color, 0xFF9F43, 0.084);
        QCOMPARE(dark.shadows[0].blurRadius, 5.4);
        QCOMPARE(dark.shadows[0].spread, -2.0);
        compareColor(dark.shadows[1].color, 0xFF9F43, 0.036);
        QCOMPARE(dark.shadows[1].blurRadius, 10.8);
        QCOMPARE(dark.shadows[1].spread, -4.0);

        const GlowTextStyle big = glowText(QColor(0x2BF0A0), 44);
        QCOMPARE(big.font.pixelSize(), 44);
        QCOMPARE(big.font.weight(), QFont::ExtraBold);
        compareColor(big.shadow.color, 0x2BF0A0, 0.55);
        QCOMPARE(big.shadow.blurRadius, 12.0);
    }

    // The glow is really painted outside the box and fades with distance.
    void panelGlowIsPainted() {
        const BoxDecoration d = hudPanel(kDark);
        const qreal e = shadowExtent(d);
        // The 200 × 120 box gets a margin of the shadow's extent on each side, so the glow has
        // room to fade out inside the image.
        QImage image(QSize(200, 120) + QSize(2 * e, 2 * e), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; the alpha checks below mean something only from
        // a cleared start.
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintDecoration(p, QRectF(e, e, 200, 120), d);
        p.end();
        // Halfway down the 120 pixel high box, so the samples 3 and 12 pixels left of its edge are
        // well away from the rounded corners.
        const int y = int(e) + 60;
        const int near = qAlpha(image.pixel(int(e) - 3, y));
        const int far = qAlpha(image.pixel(int(e) - 12, y));
        QVERIFY2(near > far && far > 0, qPrintable(u"%1 %2"_s.arg(near).arg(far)));
        // The outermost corner must be untouched, which shows that the glow ends within the
        // extent.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The fill starts opaque and ends at 92 %.
        QVERIFY(qAlpha(image.pixel(int(e) + 20, int(e) + 20)) >= 250);
        // 20 pixels in from the right and bottom edges, close to the end of the gradient: 92 % is
        // about 235, and the band from 229 to 245 allows for not being quite at the end.
        const int end = qAlpha(image.pixel(int(e) + 180, int(e) + 100));
        QVERIFY2(end > 228 && end < 246, qPrintable(QString::number(end)));
    }

    void painterLayout() {
        HudPainter painter{kDark.accent, kDark.secondary, kDark.page, true};
        const HudPainter::Layout l = painter.layout(QSizeF(360, 720));
        QCOMPARE(l.r, 396.0);
        QCOMPARE(l.glow1.centre, QPointF(28.8, 14.4));
        QCOMPARE(l.glow1.radius, 396.0);
        compareColor(l.glow1.inner, 0xB6F23D, 0.16);
        QCOMPARE(l.glow2.centre, QPointF(342, 662.4));
        QCOMPARE(l.glow2.radius, 356.4);
        compareColor(l.glow2.inner, 0xFF9F43, 0.12);
        // Lines stand every 36 pixels from 0, and none falls on the far edge: 360 / 36 gives 0 to
        // 324, ten lines without 360. The 72 wide layout below checks the same with 0 and 36 only.
        QCOMPARE(l.xs.size(), 10);
        QCOMPARE(l.xs.last(), 324.0);
        QCOMPARE(l.ys.size(), 20);
        QCOMPARE(l.ys.last(), 684.0);
        compareColor(l.grid, 0xFFFFFF, 0.035);
        QCOMPARE(l.top, kDark.page);
        QCOMPARE(l.bottom, over(withAlpha(kDark.accent, 0.05), kDark.page));
        QCOMPARE(painter.layout(QSizeF(72, 40)).xs, QList<qreal>({0, 36}));

        // At glow 1's centre: the accent at 16 % over the gradient 2 % of the way down;
        // glow 2 does not reach there. At the bottom-right corner, inside glow 2 only.
        auto lerp = [](const QColor &a, const QColor &b, qreal t) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                                    a.greenF() + (b.greenF() - a.greenF()) * t,
                                    a.blueF() + (b.blueF() - a.blueF()) * t);
        };
        // One level of difference per channel is allowed, as the two sides may round to 8 bits at
        // different steps.
        const auto close = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 &&
                   qAbs(a.blue() - b.blue()) <= 1;
        };
        const QColor atGlow1 = HudPainter::colorAt(l, {28.8, 14.4});
        // 14.4 of 720 is 0.02 of the height, hence the last argument of lerp.
        QVERIFY(close(atGlow1, over(withAlpha(kDark.accent, 0.16), lerp(l.top, l.bottom, 0.02))));
        // Distances from the corner to the two glow centres: d2 is about 60.3 and d1 about 779.5.
        // A glow fades linearly to nothing at its radius, so glow 2 adds 0.12 × (1 - 60.3 /
        // 356.4), about 10 %, and glow 1 nothing.
        const qreal d2 = std::hypot(360 - 342.0, 720 - 662.4);
        const qreal d1 = std::hypot(360 - 28.8, 720 - 14.4);
        QVERIFY(d1 > 396 && d2 < 356.4);
        const QColor corner = HudPainter::colorAt(l, {360, 720});
        QVERIFY(close(corner, over(withAlpha(kDark.secondary, 0.12 * (1 - d2 / 356.4)), l.bottom)));

        HudPainter light{kLight.accent, kLight.secondary, kLight.page, false};
        const HudPainter::Layout ll = light.layout(QSizeF(100, 100));
        compareColor(ll.grid, 0x506A1B, 0.05);
        compareColor(ll.glow1.inner, 0x506A1B, 0.07);
        compareColor(ll.glow2.inner, 0xFF9F43, 0.05);
        QCOMPARE(ll.bottom, over(withAlpha(kLight.accent, 0.04), kLight.page));
    }

    void repaintTest() {
        const HudPainter dark{kDark.accent, kDark.secondary, kDark.page, true};
        HudPainter same = dark;
        QVERIFY(!same.shouldRepaint(dark));
        // name() gives #rrggbb without alpha, so the round trip yields an equal colour only
        // because the accent is opaque.
        same.accent = QColor(kDark.accent.name()); // equal by value
        QVERIFY(!same.shouldRepaint(dark));
        // Each pass changes one field of a fresh copy, so a field that shouldRepaint() did not
        // compare would fail under its own number.
        for (int field = 0; field < 4; ++field) {
            HudPainter other = dark;
            switch (field) {
            case 0:
                other.accent = kLight.accent;
                break;
            case 1:
                // The light theme's secondary is the same as the dark one's, so another colour is
                // needed to make a difference.
                other.secondary = QColor(0x2BF0A0);
                break;
            case 2:
                other.background = kLight.page;
                break;
            default:
                other.dark = false;
            }
            QVERIFY2(other.shouldRepaint(dark), qPrintable(QString::number(field)));
        }
    }

    // In a window: setting equal inputs draws nothing new; a changed input draws once.
    void backdropRedrawsOnlyOnChange() {
        QQuickView view;
        view.resize(300, 200);
        auto *backdrop = new HudBackdrop(view.contentItem());
        backdrop->setSize(QSizeF(300, 200));
        backdrop->setAccent(kDark.accent);
        backdrop->setSecondary(kDark.secondary);
        backdrop->setBackground(kDark.page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(backdrop->repaints() >= 1);
        // Lets any late repaint from showing the window finish, so that it counts in `first` and
        // not against the checks below.
        QTest::qWait(50);
        const int first = backdrop->repaints();

        backdrop->setAccent(QColor(kDark.accent.name()));
        // Dark was not set before, so this is an equal input only because the backdrop starts out
        // dark.
        backdrop->setDark(true);
        // Asks for a frame, so an unchanged count means that the backdrop was not redrawn, not
        // merely that no frame was due.
        view.update();
        QTest::qWait(100);
        QCOMPARE(backdrop->repaints(), first);

        // Three changes without returning to the event loop in between must end in a single
        // repaint.
        backdrop->setAccent(kLight.accent);
        backdrop->setBackground(kLight.page);
        backdrop->setDark(false);
        QTRY_COMPARE(backdrop->repaints(), first + 1);
        // QTRY_COMPARE stops at the first match, so a second repaint would show only after this
        // further wait.
        QTest::qWait(100);
        QCOMPARE(backdrop->repaints(), first + 1);

        // The picture: page colour at the top right, lighter grid line at x = 36.
        const QImage shot = view.grabWindow();
        // This point lies between grid lines, past the one at x = 288 and above the one at y = 36;
        // the tolerance of 6 leaves room for the faint tints over the page colour.
        const QColor topRight = shot.pixelColor(299, 10);
        QVERIFY(qAbs(topRight.red() - 0xF3) <= 6 && qAbs(topRight.blue() - 0xFB) <= 6);
    }
};

// The application object is created before any slot runs, which the themes' fonts depend on.
QTEST_MAIN(TestHud)
#include "tst_hud.moc"
