#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <memory>

// Waits until the next frame of `window` is on screen.
// The render thread's signal reaches us queued and can arrive after this function returned,
// so the flag it sets is shared, not a local of this frame.
inline bool nextFrame(QQuickWindow *window) {
    auto swapped = std::make_shared<bool>(false);
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [swapped] { *swapped = true; });
    window->update();
    const bool ok = QTest::qWaitFor([&] { return *swapped; }, 3000);
    QObject::disconnect(c);
    return ok;
}

// Puts the display's own pointer in the screen's far corner, away from the windows the tests
// open: left where it was, its enter and motion events (late on a loaded machine) move the
// hover away from where a test's synthetic pointer rests, and a tooltip checked there is gone.
inline void parkPointer() {
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QCursor::setPos(screen, screen->geometry().bottomRight());
    }
}

// A turn of the wheel over `item`, as a learner scrolls. The course screen holds a just-opened
// outline at its top until the learner moves it, and would put back a place set directly.
inline void wheelOver(QQuickWindow *window, QQuickItem *item) {
    const QPointF centre = item->mapToScene({item->width() / 2, item->height() / 2});
    QWheelEvent wheel(centre, window->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

// A left click in the middle of `item`.
inline void clickCentre(QQuickWindow *window, QQuickItem *item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The visible items of that name under `root`, searched in the item tree: the items of a
// Repeater or a list are not QObject children of the view that shows them.
inline QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> found;
    for (QQuickItem *item : root->childItems()) {
        if (item->isVisible()) {
            if (item->objectName() == name) {
                found << item;
            }
            found << shownItems(item, name);
        }
    }
    return found;
}
