#pragma once

#include <QtGlobal> // defines Q_OS_WIN, tested below

#ifndef Q_OS_WIN

#include <QCoroTask>
#include <QDBusMessage>

// Sends `call` on the session bus and waits for its answer without blocking the event loop.
// An unconnected bus or a missing answer comes back as an error message.
QCoro::Task<QDBusMessage> callSessionBus(QDBusMessage call, int timeoutMs);

// True when `name` has an owner on the session bus, or the bus can start one.
QCoro::Task<bool> sessionServiceReachable(QString name, bool activatable);

#endif
