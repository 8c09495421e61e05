// The app's own controls where the Material style has none (snack bar, bottom sheet, chip)
// and the ones it restyles (switch, card, dialog, text field), in both themes: what a
// learner sees comes from the HUD palette, read back from the painted window.

#include "i18n/i18n.h"
#include "theme.h"
#include "ui_fixture.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <cmath>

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

// Every control that takes the keyboard, a menu, two snack bars and an icon button that can
// go away, for the focus ring, the keys, the menu's width and the bars.
const char *kControls = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vu
import Vu.Core

ApplicationWindow {
    width: 720; height: 520; visible: true
    color: Hud.theme.page
    Material.theme: Hud.dark ? Material.Dark : Material.Light
    Material.accent: Hud.theme.accent
    property alias keepTip: tipLoader.active
    property alias showTip: tipLoader.visible
    Item { objectName: "elsewhere" }
    Flow {
        x: 20; y: 20; width: 680; spacing: 16
        FilledButton { objectName: "filled"; text: "Filled"; property int clicks: 0; onClicked: clicks++ }
        TonalButton { objectName: "tonal"; text: "Tonal"; property int clicks: 0; onClicked: clicks++ }
        OutlinedButton { objectName: "outlined"; text: "Outlined"; property int clicks: 0; onClicked: clicks++ }
        TextButton { objectName: "text"; text: "Text"; property int clicks: 0; onClicked: clicks++ }
        IconButton { objectName: "icon"; tip: "Icon"; icon.source: "qrc:/qt/qml/Vu/views/icons/check.svg"
                     property int clicks: 0; onClicked: clicks++ }
        Chip { objectName: "chip"; text: "Chip"; checkable: true; property int clicks: 0; onClicked: clicks++ }
        HudSwitch { objectName: "switch"; text: "Switch"; property int clicks: 0; onClicked: clicks++ }
        HudTextField { objectName: "field"; width: 200; label: "Label" }
        Loader {
            id: tipLoader
            sourceComponent: IconButton { objectName: "goingButton"; tip: "Going away"
                                          icon.source: "qrc:/qt/qml/Vu/views/icons/check.svg" }
        }
    }
    HudMenu {
        objectName: "menu"
        MenuItem { objectName: "short"; text: "Remove" }
        MenuItem { objectName: "long"; text: "Update the saved copy of this course on this device" }
        MenuItem { objectName: "longest"; text: "Remove from this device and from every other device of this account now" }
    }
    SnackBar { objectName: "snackOne"; timeout: 60000 }
    SnackBar { objectName: "snackTwo"; timeout: 60000; y: parent ? parent.height - height - 80 : 0 }
}
)";

// WCAG contrast of two opaque colours.
double luminance(const QColor &c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QQuickItem *ringOf(QQuickItem *item) {
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == u"focusRing") {
            return child;
        }
    }
    return nullptr;
}
bool ringShown(QQuickItem *item) {
    QQuickItem *ring = ringOf(item);
    return ring && ring->isVisible() && ring->opacity() > 0;
}

// The tooltips that show; the shared one of attached tips belongs to the engine.
QStringList tipsShown(QQmlEngine &engine) {
    QStringList texts;
    for (QObject *o : engine.findChildren<QObject *>()) {
        if (o->inherits("QQuickToolTip") && o->property("visible").toBool()) {
            texts << o->property("text").toString();
        }
    }
    return texts;
}

QColor pixel(QQuickWindow *window, QQuickItem *item, QPointF at) {
    const QImage image = window->grabWindow();
    return image.pixelColor(item->mapToScene(at).toPoint());
}

bool near(const QColor &a, const QColor &b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
// A scene of the module in a real, active window, in the theme asked for.
struct Scene {
    Scene(const char *qml, bool dark) {
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(u"qrc:/controls.qml"_s));
        root.reset(component.create());
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        auto *hud = engine.singletonInstance<Hud *>(qmlTypeId("Vu.Core", 1, 0, "Hud"));
        hud->setDark(dark);
        theme = hud->theme();
        auto *w = qobject_cast<QQuickWindow *>(root.get());
        w->requestActivate();
        if (QTest::qWaitForWindowActive(w)) {
            window = w;
        }
    }
    QQuickItem *item(const char *name) const {
        return window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    HudTheme theme;
};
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
        auto item = [&](const char *name) {
            return window->findChild<QQuickItem *>(QString::fromLatin1(name));
        };

        // Switch off: outline track, muted thumb; on: accent at 35 % over the page, accent thumb.
        QQuickItem *off = item("off");
        QQuickItem *indicator = off->property("indicator").value<QQuickItem *>();
        QTRY_VERIFY(
            near(pixel(window, indicator, {indicator->width() - 6, indicator->height() / 2}), t.outline));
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
        auto *snackItem =
            snack->property("contentItem").value<QQuickItem *>()->findChild<QQuickItem *>(u"snackBarText"_s);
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

    // Each control shows a ring when the keyboard brings the focus, none when a click does;
    // the ring stands at least 3:1 against the page it lies on, in both themes.
    void focusRingFromTheKeyboardOnly_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void focusRingFromTheKeyboardOnly() {
        QFETCH(bool, dark);
        Scene scene(kControls, dark);
        QVERIFY(scene.window);
        for (const char *name : {"filled", "tonal", "outlined", "text", "icon", "chip", "switch", "field"}) {
            QQuickItem *control = scene.item(name);
            QVERIFY2(control, name);
            control->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(ringShown(control), name);
            QVERIFY(nextFrame(scene.window));
            QQuickItem *ring = ringOf(control);
            const QColor drawn = pixel(scene.window, ring, {1, ring->height() / 2});
            QVERIFY2(contrast(drawn, scene.theme.page) >= 3.0,
                     qPrintable(
                         u"%1: %2 on %3"_s.arg(QLatin1String(name), drawn.name(), scene.theme.page.name())));
            QVERIFY2(contrast(ring->property("border").value<QObject *>()->property("color").value<QColor>(),
                              scene.theme.surface) >= 3.0,
                     name);

            scene.item("elsewhere")->forceActiveFocus();
            QTRY_VERIFY2(!ringShown(control), name);
            if (qstrcmp(name, "field") == 0) {
                clickCentre(scene.window, control);
            } else {
                control->forceActiveFocus(Qt::MouseFocusReason);
            }
            QTRY_VERIFY2(control->hasActiveFocus(), name);
            QVERIFY2(!ringShown(control), name);
        }
    }

    // Enter and Return activate every button as Space does; a chip and a switch change.
    void enterActivatesAsSpaceDoes() {
        Scene scene(kControls, true);
        QVERIFY(scene.window);
        for (const char *name : {"filled", "tonal", "outlined", "text", "icon", "chip", "switch"}) {
            QQuickItem *control = scene.item(name);
            control->forceActiveFocus(Qt::TabFocusReason);
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
                QTest::keyClick(scene.window, key);
            }
            QCOMPARE(control->property("clicks").toInt(), 3);
        }
        QCOMPARE(scene.item("chip")->property("checked").toBool(), true);
        QCOMPARE(scene.item("switch")->property("checked").toBool(), true);
    }

    // A menu is as wide as its widest item, so that no item is cut; never wider than the
    // window.
    void menuIsAsWideAsItsWidestItem() {
        Scene scene(kControls, true);
        QVERIFY(scene.window);
        QObject *menu = scene.window->findChild<QObject *>(u"menu"_s);
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        for (const char *name : {"short", "long"}) {
            QQuickItem *item = scene.item(name);
            auto *label = item->property("contentItem").value<QQuickItem *>();
            QVERIFY2(label->width() + 0.5 >= label->implicitWidth(), name);
            QVERIFY2(item->width() + 0.5 >= item->implicitWidth(), name);
        }
        QVERIFY(menu->property("width").toReal() <= scene.window->width() - 16 + 0.5);
        scene.window->resize(1400, 520);
        QTRY_VERIFY(scene.item("longest")->width() + 0.5 >= scene.item("longest")->implicitWidth());
    }

    // Two snack bars never lie over each other: the one shown last closes the other.
    void oneSnackBarAtATime() {
        Scene scene(kControls, true);
        QVERIFY(scene.window);
        QObject *one = scene.window->findChild<QObject *>(u"snackOne"_s);
        QObject *two = scene.window->findChild<QObject *>(u"snackTwo"_s);
        QMetaObject::invokeMethod(one, "show", Q_ARG(QString, u"Lesson complete."_s));
        QTRY_VERIFY(one->property("opened").toBool());
        QMetaObject::invokeMethod(two, "show", Q_ARG(QString, u"Could not open the link."_s));
        QTRY_VERIFY(two->property("opened").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!one->property("visible").toBool(), 1000);
        QMetaObject::invokeMethod(one, "show", Q_ARG(QString, u"Lesson complete."_s));
        QTRY_VERIFY(one->property("opened").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!two->property("visible").toBool(), 1000);
    }

    // An icon button's tip goes with the button: hidden or gone, it leaves no tip behind.
    void tipGoesWithItsButton() {
        Scene scene(kControls, true);
        QVERIFY(scene.window);
        QQuickItem *button = scene.item("goingButton");
        QVERIFY(button);
        QTest::mouseMove(scene.window,
                         button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(tipsShown(scene.engine), QStringList{u"Going away"_s}, 3000);
        // Hidden, as a page under the one pushed over it is.
        scene.window->setProperty("showTip", false);
        QTRY_COMPARE(tipsShown(scene.engine), QStringList());
        scene.window->setProperty("showTip", true);
        QTest::mouseMove(scene.window, QPoint(5, 5));
        QTest::mouseMove(scene.window,
                         button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(tipsShown(scene.engine), QStringList{u"Going away"_s}, 3000);
        // Put away by a press, and kept away while the pointer stays: it would cover the menu
        // or page the press opens.
        QTest::mouseClick(scene.window, Qt::LeftButton, {},
                          button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QTRY_COMPARE(tipsShown(scene.engine), QStringList());
        QTest::qWait(800);
        QCOMPARE(tipsShown(scene.engine), QStringList());
        QTest::mouseMove(scene.window, QPoint(5, 5));
        QTest::mouseMove(scene.window,
                         button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(tipsShown(scene.engine), QStringList{u"Going away"_s}, 3000);
        // Gone, as a page that is popped.
        scene.window->setProperty("keepTip", false);
        QTRY_COMPARE(tipsShown(scene.engine), QStringList());
    }

    // The language button holds the short label of every language whole: the label's ink
    // lies inside the button, clear of the theme button after it.
    void languageButtonFitsEveryScript() {
        Scene scene(R"(
            import QtQuick
            import QtQuick.Controls
            import Vu
            import Vu.Core
            ApplicationWindow {
                width: 400; height: 120; visible: true
                color: Hud.theme.bars
                Row {
                    x: 100; y: 30
                    LangButton { objectName: "lang" }
                    IconButton { objectName: "after"; tip: "Toggle theme"
                                 icon.source: "qrc:/qt/qml/Vu/views/icons/brightness_6.svg" }
                }
            })",
                    true);
        QVERIFY(scene.window);
        QQuickItem *button = scene.item("lang");
        const QString shots = qEnvironmentVariable("VU_SHOTS_DIR");
        QCOMPARE(languages().size(), 17);
        for (const Language &language : languages()) {
            const QString code = language.code;
            appLang().setValue(code);
            QVERIFY(nextFrame(scene.window));
            QTest::qWait(50);
            QVERIFY(nextFrame(scene.window));
            // The ink: every pixel of the label's colour (the text colour) within reach.
            const QImage image = scene.window->grabWindow();
            const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            const QColor text = scene.theme.text;
            int left = image.width(), right = -1;
            for (int y = int(box.top()); y < int(box.bottom()); ++y) {
                for (int x = int(box.left()) - 12; x < int(box.right()) + 12; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (near(c, text, 60) && x > box.left() + 8 + 22) { // past the icon
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            if (!shots.isEmpty()) {
                image.copy(box.toRect().adjusted(-20, -8, 60, 8))
                    .save(shots + u"/lang-button-"_s + code + u".png"_s);
            }
            QVERIFY2(right >= 0, qPrintable(code));
            QVERIFY2(right <= box.right() - 4,
                     qPrintable(u"%1: ink to %2, button ends at %3"_s.arg(code).arg(right).arg(box.right())));
            QVERIFY2(button->width() + 0.5 >= button->implicitWidth(), qPrintable(code));
        }
        appLang().setValue(u"en"_s);
    }
};

QTEST_MAIN(TestComponents)
#include "tst_components.moc"
