// Contrast of the theme's colours where the screens put them: every text role on each
// background it is drawn on reads at 4.5 : 1, every icon colour at 3 : 1 (WCAG 2.1 AA), in
// both variants. Backgrounds are composed as the screens compose them: panels over the page,
// tag chips over their panel, tiles over the progress panel, badges and filled buttons as fills.

#include "theme.h"
#include "views/hud/hud_decoration.h"

#include <QTest>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
using Pick = std::function<QColor(const HudTheme &)>;

// WCAG 2.1 relative luminance of an opaque colour.
qreal luminance(const QColor &c) {
    const auto channel = [](qreal v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

qreal contrast(const QColor &a, const QColor &b) {
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// A translucent colour as it shows on the page.
QColor onPage(const HudTheme &t, const QColor &c) {
    return over(c, t.page);
}

// Both ends of a HUD panel's diagonal fill (tinted corner and plain corner), on the page.
QList<QColor> panel(const HudTheme &t, const QColor &tint) {
    const BoxDecoration d = hudPanel(t, tint, 0.6);
    return {onPage(t, d.fillFrom), onPage(t, d.fillTo)};
}

// Backgrounds by name. Each is a list: a text must read on every colour of it.
QList<QColor> background(const HudTheme &t, const QString &name) {
    if (name == u"page")
        return {t.page};
    if (name == u"surface")
        return {t.surface}; // sheets, dialogs, menus
    if (name == u"card")
        return {onPage(t, t.cardColor)};
    if (name == u"raised")
        return {t.raised};
    if (name == u"chip")
        return {t.chip};
    if (name == u"field")
        return {t.fieldFill};
    if (name == u"bars")
        return {t.bars};
    if (name == u"snackBar")
        return {t.snackBar};
    // The greeting panel's fixed night gradient.
    if (name == u"greeting")
        return {QColor(0x1A300F), QColor(0x0F1A24), QColor(0x0B1226)};
    if (name == u"accentPanel")
        return panel(t, t.accent);
    if (name == u"orangePanel")
        return panel(t, t.orange);
    if (name == u"mintPanel")
        return panel(t, t.mint);
    if (name == u"amberPanel")
        return panel(t, t.amber);
    // A progress tile: raised at 50 % over the orange progress panel.
    if (name == u"statTile") {
        QList<QColor> out;
        for (const QColor &under : panel(t, t.orange))
            out << over(withAlpha(t.raised, 0.5), under);
        return out;
    }
    // The offline banner: amber at 14 % over the page.
    if (name == u"offlineBanner")
        return {onPage(t, withAlpha(t.amber, 0.14))};
    // A tonal button: accent at 18 % over the card.
    if (name == u"tonalButton")
        return {over(withAlpha(t.accent, 0.18), onPage(t, t.cardColor))};
    if (name == u"accentFill")
        return {t.accent};
    if (name == u"redFill")
        return {t.red};
    qFatal("unknown background %s", qPrintable(name));
}

// A tag chip of `tint`: the tint at 14 % over the panel it sits on.
QList<QColor> tagOn(const QColor &tint, const QList<QColor> &under) {
    QList<QColor> out;
    for (const QColor &u : under)
        out << over(withAlpha(tint, 0.14), u);
    return out;
}

struct Pair {
    const char *fg;
    Pick pick;
    QStringList on;
    qreal need;
    // Set for a tag chip of the foreground's own tint, on the named panels.
    bool tag = false;
};

constexpr qreal kText = 4.5;
constexpr qreal kIcon = 3.0;

QList<Pair> pairs() {
    const QStringList plain = {u"page"_s, u"surface"_s, u"card"_s, u"raised"_s,
                               u"chip"_s, u"field"_s,   u"bars"_s};
    return {
        // Body text and labels.
        {"text", &HudTheme::text,
         plain + QStringList{u"accentPanel"_s, u"orangePanel"_s, u"mintPanel"_s, u"amberPanel"_s,
                             u"statTile"_s, u"offlineBanner"_s},
         kText},
        {"muted", &HudTheme::muted, plain + QStringList{u"accentPanel"_s, u"orangePanel"_s}, kText},
        // Outlined and text buttons, selected chips, "Send now" on the offline banner.
        {"accent", &HudTheme::accent,
         plain + QStringList{u"accentPanel"_s, u"orangePanel"_s, u"tonalButton"_s, u"offlineBanner"_s},
         kText},
        {"onAccent", &HudTheme::onAccent, {u"accentFill"_s}, kText},
        {"snackBarText", &HudTheme::snackBarText, {u"snackBar"_s}, kText},
        // "Restart now" on the snack bar; the greeting.
        {"nightLime", &HudTheme::nightLime, {u"snackBar"_s, u"greeting"_s}, kText},
        // The count on the family apps badge.
        {"onRed", &HudTheme::onRed, {u"redFill"_s}, kText},
        // Stat values (streak, days, minutes); the track chip.
        {"lime", &HudTheme::lime, {u"statTile"_s, u"accentPanel"_s}, kText},
        {"lime tag", &HudTheme::lime, {u"accentPanel"_s, u"card"_s}, kText, true},
        {"lime icon", &HudTheme::lime, plain + QStringList{u"accentPanel"_s}, kIcon},
        // The tier chip; lesson-type and worksheet marks, the track and link icons.
        {"orange tag", &HudTheme::orange, {u"accentPanel"_s, u"card"_s}, kText, true},
        {"orange icon", &HudTheme::orange, plain + QStringList{u"orangePanel"_s, u"accentPanel"_s}, kIcon},
        // "Weekly goal reached", "already passed", a passed score; done marks and the saved pin.
        {"mint", &HudTheme::mint, {u"page"_s, u"orangePanel"_s, u"mintPanel"_s, u"accentPanel"_s}, kText},
        {"mint tag", &HudTheme::mint, {u"accentPanel"_s, u"card"_s}, kText, true},
        {"mint icon", &HudTheme::mint, plain + QStringList{u"accentPanel"_s}, kIcon},
        // The offline banner's text and icon, a failed score; locked marks.
        {"amber", &HudTheme::amber, {u"offlineBanner"_s, u"amberPanel"_s, u"page"_s}, kText},
        {"amber icon", &HudTheme::amber, plain + QStringList{u"accentPanel"_s}, kIcon},
        // Errors on the sign-in panel and the help page.
        {"red", &HudTheme::red, {u"page"_s, u"accentPanel"_s, u"surface"_s}, kText},
    };
}
} // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairsRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("pair");
        QTest::addColumn<QString>("on");
        const QList<Pair> all = pairs();
        for (const bool dark : {false, true}) {
            for (int i = 0; i < all.size(); ++i) {
                for (const QString &bg : all[i].on) {
                    QTest::addRow("%s %s on %s", dark ? "dark" : "light", all[i].fg, qPrintable(bg))
                        << dark << i << bg;
                }
            }
        }
    }
    void pairsRead() {
        QFETCH(bool, dark);
        QFETCH(int, pair);
        QFETCH(QString, on);
        const HudTheme t = buildHudTheme(dark ? HudTheme::Brightness::Dark : HudTheme::Brightness::Light);
        const Pair p = pairs().at(pair);
        const QColor fg = p.pick(t);
        QVERIFY(fg.isValid());
        QCOMPARE(fg.alpha(), 255);
        QList<QColor> under = background(t, on);
        if (p.tag) {
            under = tagOn(fg, under);
        }
        for (const QColor &bg : under) {
            const qreal ratio = contrast(fg, bg);
            if (ratio < p.need) {
                QFAIL(qPrintable(QStringLiteral("%1 on %2: %3 : 1, needs %4 : 1")
                                     .arg(fg.name(), bg.name(), QString::number(ratio, 'f', 2),
                                          QString::number(p.need, 'f', 1))));
            }
        }
    }

    // The measure itself, on the pairs WCAG gives: black on white 21 : 1, equal colours 1 : 1.
    void measure() {
        QCOMPARE(qRound(contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(contrast(QColor(0x777777), QColor(0x777777)), 1.0);
        QCOMPARE(qRound(contrast(QColor(0x767676), Qt::white) * 100), 454);
    }
};

QTEST_GUILESS_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
