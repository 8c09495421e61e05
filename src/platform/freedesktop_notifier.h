#pragma once

#include <QtGlobal> // defines Q_OS_WIN, tested below

#ifndef Q_OS_WIN

#include <QCoroTask>
#include <QString>

// Shows a notification through the desktop's notification service
// (org.freedesktop.Notifications), named after the app and its desktop entry so the desktop
// groups it with the app.
class FreedesktopNotifier {
public:
    // The desktop entry's id and the icon's name in the icon theme.
    static constexpr const char16_t *kDesktopEntry = u"vu-viduraze";

    static QCoro::Task<bool> reachable();
    // False when no service took the notification.
    static QCoro::Task<bool> show(QString title, QString body);
};

#endif
