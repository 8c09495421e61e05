/*
 * Puts notifications into Windows' own toast schedule, which is tied to one application id. init()
 * registers that id and then asks whether its toasts are enabled; cancelAll() and schedule() reach
 * the same schedule through notifier(). Each toast is handed over inside schedule(), so no flush
 * step is needed here. WinRT errors become false in init() and NotificationError elsewhere.
 */
#include "toast_notifications.h"

#ifdef Q_OS_WIN

#include <QSettings>
#include <chrono>
#include <shobjidl_core.h>
#include <winrt/Windows.Data.Xml.Dom.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.UI.Notifications.h>

using namespace winrt::Windows::Data::Xml::Dom;
using namespace winrt::Windows::UI::Notifications;
using namespace Qt::StringLiterals;

namespace {
// The app's toast activator: one GUID, the same in every release.
constexpr auto kActivator = u"{6B3E1F52-9C4D-4E7A-8B21-5D0F3C7A9E14}";

// The id is passed explicitly because an app without a package has no identity for Windows to
// infer.
ToastNotifier notifier() {
    return ToastNotificationManager::CreateToastNotifier(ToastNotifications::kAppUserModelId);
}

winrt::hstring text(const QString &value) {
    // QString and Windows' wchar_t both hold UTF-16, so the cast needs no conversion. The hstring
    // copies the characters and does not depend on the QString afterwards.
    return winrt::hstring(reinterpret_cast<const wchar_t *>(value.utf16()));
}
} // namespace

QCoro::Task<bool> ToastNotifications::init() {
    try {
        winrt::init_apartment(winrt::apartment_type::single_threaded);
    } catch (const winrt::hresult_error &) {
        // Qt has already made this thread's apartment: that one serves.
    }
    // An app without a package names itself in the registry so that Windows shows its toasts
    // with its name; taps are not handled.
    QSettings registration(u"HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId\\"_s +
                               QString::fromWCharArray(kAppUserModelId),
                           QSettings::NativeFormat);
    registration.setValue(u"DisplayName"_s, u"Vu Viduraze"_s);
    registration.setValue(u"CustomActivator"_s, QString::fromUtf16(kActivator));
    // Written out now, so that the name is in the registry before the notifier is first used
    // below.
    registration.sync();
    if (FAILED(SetCurrentProcessExplicitAppUserModelID(kAppUserModelId))) {
        co_return false;
    }
    try {
        // Also false when the user or a policy has switched this app's toasts off.
        co_return notifier().Setting() == NotificationSetting::Enabled;
    } catch (const winrt::hresult_error &) {
        co_return false;
    }
}

QCoro::Task<> ToastNotifications::cancelAll() {
    try {
        const ToastNotifier toasts = notifier();
        // Covers every toast scheduled under the application id, whatever its own id.
        for (const ScheduledToastNotification &toast : toasts.GetScheduledToastNotifications()) {
            toasts.RemoveFromSchedule(toast);
        }
    } catch (const winrt::hresult_error &error) {
        throw NotificationError(winrt::to_string(error.message()));
    }
    co_return;
}

QCoro::Task<> ToastNotifications::schedule(ScheduledNotification notification) {
    try {
        // Texts go in as text nodes, never as markup.
        XmlDocument xml;
        xml.LoadXml(
            L"<toast><visual><binding template=\"ToastGeneric\"><text/><text/></binding></visual></toast>");
        // The template has two empty text elements: item 0 takes the title, item 1 the body.
        const XmlNodeList lines = xml.GetElementsByTagName(L"text");
        lines.Item(0).AppendChild(xml.CreateTextNode(text(notification.title)));
        lines.Item(1).AppendChild(xml.CreateTextNode(text(notification.body)));
        // Milliseconds since the epoch name an instant, so the time zone carried by the QDateTime
        // makes no difference. from_sys() then shifts from the 1970 epoch to the one Windows
        // counts from.
        const std::chrono::system_clock::time_point at{
            std::chrono::milliseconds(notification.at.toMSecsSinceEpoch())};
        ScheduledToastNotification toast(xml, winrt::clock::from_sys(at));
        toast.Id(text(QString::number(notification.id)));
        notifier().AddToSchedule(toast);
    } catch (const winrt::hresult_error &error) {
        throw NotificationError(winrt::to_string(error.message()));
    }
    co_return;
}

#endif
