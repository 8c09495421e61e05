#pragma once

#include <QObject>

// Where the store hears that the system has a network again. The system's own source may have
// no backend on a machine, so the store never depends on it alone; a test drives this one.
class Reachability : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Asked once the store has something to wait for: a source may start listening only then,
    // so that a run that never goes offline pays nothing for it.
    virtual void watch() {}

Q_SIGNALS:
    // The system reports a way out again, after none: worth asking the service now.
    void online();
};
