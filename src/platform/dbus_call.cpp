/*
 * Asks the session bus questions from coroutines, so the event loop keeps running during the wait.
 * Each outcome of callSessionBus is a message, and success shows only in its type being
 * ReplyMessage. sessionServiceReachable builds on it with up to two questions to the bus itself.
 */
#include "dbus_call.h"

#ifndef Q_OS_WIN

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <memory>

using namespace Qt::StringLiterals;

QCoro::Task<QDBusMessage> callSessionBus(QDBusMessage call, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Built locally, so callers handle a missing bus like a refused call.
        co_return call.createErrorReply(u"org.freedesktop.DBus.Error.NoServer"_s, u"no session bus"_s);
    }
    const QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    // Deleted later: the wait ends inside the watcher's own signal.
    const std::shared_ptr<QDBusPendingCallWatcher> watcher(
        new QDBusPendingCallWatcher(pending), [](QDBusPendingCallWatcher *w) { w->deleteLater(); });
    // Already answered or not, the watcher signals from the event loop.
    co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

QCoro::Task<bool> sessionServiceReachable(QString name, bool activatable) {
    constexpr int kBusAnswersWithinMs = 3000;
    QDBusMessage owner = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    owner << name;
    const QDBusMessage owned = co_await callSessionBus(owner, kBusAnswersWithinMs);
    // An error here is not final: with `activatable` set the second question still follows, so two
    // unanswered calls can take about 6 seconds (2 x 3000 ms).
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool()) {
        co_return true;
    }
    if (!activatable) {
        co_return false;
    }
    const QDBusMessage list =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"ListActivatableNames"_s);
    const QDBusMessage names = co_await callSessionBus(list, kBusAnswersWithinMs);
    // The type is checked first, so an error's text is never searched as a list of names.
    co_return names.type() ==
        QDBusMessage::ReplyMessage &&names.arguments().value(0).toStringList().contains(name);
}

#endif
