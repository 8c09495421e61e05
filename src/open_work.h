#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <functional>
#include <qqmlintegration.h>

// Work typed on an open screen and not saved yet. A screen that holds some says how to save it;
// closing the window, quitting and an update's restart save it all first, as Back does.
class OpenWork : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app's state holds the one instance.")
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    // Saves a draft of the work: sent, or kept on the device when the service cannot be reached
    // soon. It never throws.
    using Saver = std::function<QCoro::Task<>()>;

    explicit OpenWork(QObject *parent = nullptr);

    // `owner` has unsaved work that `save` saves. Held until released or until `owner` goes;
    // holding again replaces the saver.
    void hold(QObject *owner, Saver save);
    void release(QObject *owner);
    bool holds(QObject *owner) const { return m_savers.contains(owner); }
    Q_INVOKABLE bool isEmpty() const { return m_savers.isEmpty(); }
    bool saving() const { return m_saving > 0; }

    // Runs every saver held when it starts, one after another.
    QCoro::Task<> saveAll();
    // For QML: saves everything, then calls `then` (a function) once.
    Q_INVOKABLE void saveThen(const QJSValue &then);

Q_SIGNALS:
    void savingChanged();

private:
    QHash<QObject *, Saver> m_savers;
    int m_saving = 0;
};
