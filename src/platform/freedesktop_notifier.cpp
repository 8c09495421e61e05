/*
 * Both calls go over the session bus and wait without blocking, for at most 10 seconds in show().
 */
#include "freedesktop_notifier.h"

#ifndef Q_OS_WIN

#include "dbus_call.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {
const QString kService = u"org.freedesktop.Notifications"_s;
// A notification service started by the bus takes a moment to answer.
constexpr int kAnswerWithinMs = 10000;
} // namespace

QCoro::Task<bool> FreedesktopNotifier::reachable() {
    // A service that is not running counts too, as long as the bus can start it.
    co_return co_await sessionServiceReachable(kService, true);
}

QCoro::Task<bool> FreedesktopNotifier::show(QString title, QString body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, u"/org/freedesktop/Notifications"_s, kService, u"Notify"_s);
    const QString entry = QString::fromUtf16(kDesktopEntry);
    // Order and integer types must match Notify's signature, hence the casts. Id 0 makes a new
    // notification instead of replacing one; -1 leaves the display time to the service.
    call << u"Vu Viduraze"_s << uint(0) << entry << title << body << QStringList()
         << QVariantMap{{u"desktop-entry"_s, entry}, {u"category"_s, u"reminder"_s}} << int(-1);
    const QDBusMessage answer = co_await callSessionBus(call, kAnswerWithinMs);
    co_return answer.type() == QDBusMessage::ReplyMessage;
}

#endif
