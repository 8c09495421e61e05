// The app's own controls where the Material style has none (snack bar, bottom sheet, chip)
// and the ones it restyles (switch, card, dialog, text field), in both themes: what a
// learner sees comes from the HUD palette, read back from the painted window.

#include "theme.h"
#include "ui_fixture.h"

#include <QQmlComponent>
#include <QQuickWindow>

namespace {
const char *kScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vu
import Vu.Core

ApplicationWindow {
    width: 640; height: 480; visible: true
    color: Hud.theme.page
    Material.theme: Hud.dark ? Material.Dark : Material.Light
    Material.accent: Hud.theme.accent
    Column {
        x: 20; y: 20; spacing: 16
        HudSwitch { objectName: "off"; checked: false }
        HudSwitch { objectName: "on"; checked: true }
        Chip { objectName: "chip"; text: "Chip" }
        HudCard { objectName: "card"; width: 200; height: 60 }
        HudTextField { objectName: "field"; width: 240; label: "Label" }
    }
    SnackBar { objectName: "snack" }
    BottomSheet { objectName: "sheet"; height: 120 }
}
)";

QColor pixel(QQuickWindow *window, QQuickItem *item, QPointF at) {
    const QImage image = window->grabWindow();
    return image.pixelColor(item->mapToScene(at).toPoint());
}

bool near(const QColor &a, const QColor &b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paintedInThePalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void paintedInThePalette() {
        QFETCH(bool, dark);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(u"qrc:/components.qml"_s));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *hud = engine.singletonInstance<Hud *>(qmlTypeId("Vu.Core", 1, 0, "Hud"));
        QVERIFY(hud);
        hud->setDark(dark);
        const HudTheme t = hud->theme();
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto item = [&](const char *name) { return window->findChild<QQuickItem *>(QString::fromLatin1(name)); };

        // Switch off: outline track, muted thumb; on: accent at 35 % over the page, accent thumb.
        QQuickItem *off = item("off");
        QQuickItem *indicator = off->property("indicator").value<QQuickItem *>();
        QTRY_VERIFY(near(pixel(window, indicator, {indicator->width() - 6, indicator->height() / 2}), t.outline));
        QVERIFY(near(pixel(window, indicator, {14, indicator->height() / 2}), t.muted));
        QQuickItem *on = item("on");
        indicator = on->property("indicator").value<QQuickItem *>();
        QVERIFY(near(pixel(window, indicator, {6, indicator->height() / 2}), over(t.switchTrackOn, t.page)));
        QVERIFY(near(pixel(window, indicator, {indicator->width() - 14, indicator->height() / 2}), t.accent));

        // Chip: chip fill; card: card colour over the page; field: field fill.
        QVERIFY(near(pixel(window, item("chip"), {6, 16}), t.chip));
        QVERIFY(near(pixel(window, item("card"), {100, 30}), over(t.cardColor, t.page)));
        QVERIFY(near(pixel(window, item("field"), {120, 40}), t.fieldFill));

        // The snack bar is dark with light text in both themes.
        QObject *snack = window->findChild<QObject *>(u"snack"_s);
        QMetaObject::invokeMethod(snack, "show", Q_ARG(QString, u"Could not open the link."_s));
        QTRY_VERIFY(snack->property("opened").toBool());
        auto *snackItem = snack->property("contentItem").value<QQuickItem *>()->findChild<QQuickItem *>(u"snackBarText"_s);
        QVERIFY(snackItem);
        QCOMPARE(snackItem->property("color").value<QColor>(), QColor(0xE7ECFA));
        QVERIFY(near(pixel(window, snackItem, {-6, 0}), dark ? QColor(0x111A2E) : QColor(0x1A2236)));

        // The bottom sheet: surface colour with round top corners.
        QObject *sheet = window->findChild<QObject *>(u"sheet"_s);
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *sheetBackground = sheet->property("background").value<QQuickItem *>();
        QVERIFY(near(pixel(window, sheetBackground, {sheetBackground->width() / 2, 60}), t.surface));
        QVERIFY(!near(pixel(window, sheetBackground, {1, 1}), t.surface, 12)); // the corner is round
    }
};

QTEST_MAIN(TestComponents)
#include "tst_components.moc"
