#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Waits until the next frame of `window` is on screen.
inline bool nextFrame(QQuickWindow *window) {
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->update();
    const bool ok = QTest::qWaitFor([&] { return swapped; }, 3000);
    QObject::disconnect(c);
    return ok;
}

// A left click in the middle of `item`.
inline void clickCentre(QQuickWindow *window, QQuickItem *item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}
