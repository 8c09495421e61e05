#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// Carries a notice to the window that shows it: whoever has something to tell the learner
// emits `snack` with the item that asked, and the window holding that item shows the snack bar.
// One per run, made by the app root and handed to whoever tells.
class SnackChannel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible: QML would then make its own with `new` and never call create().
    explicit SnackChannel(QObject *parent) : QObject(parent) {}
    static SnackChannel *create(QQmlEngine *qml, QJSEngine *);

    // The channel of the engine that made `backend` (an object QML created); null for one
    // made outside an engine, or an engine that was given none.
    static SnackChannel *of(const QObject *backend);

Q_SIGNALS:
    // `view` is the item that asked; its window shows the snack bar.
    void snack(QObject *view, const QString &text);
};
