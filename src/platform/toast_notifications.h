#pragma once

#include <QtGlobal> // defines Q_OS_WIN, tested below

#ifdef Q_OS_WIN

#include "local_notifications.h"

// Windows: scheduled toast notifications under the app's registered identity; Windows shows
// them at their instant whether the app runs or not.
class ToastNotifications : public LocalNotifications {
public:
    static constexpr const wchar_t *kAppUserModelId = L"Vesk.Learning.App";

    QCoro::Task<bool> init() override;
    QCoro::Task<> cancelAll() override;
    QCoro::Task<> schedule(ScheduledNotification notification) override;
};

#endif
