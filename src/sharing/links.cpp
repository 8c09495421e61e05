#include "links.h"

#include "api/api.h"
#include "api/models.h"
#include "family/vesk_link.h"
#include "family/vesk_registry.h"
#include "i18n/i18n.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "utils/snack_channel.h"

#include <QQmlEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

bool isOpenableLink(const QUrl &url) {
    // Links come from the service's data: only web, mail and phone addresses go to the system,
    // never files, network shares or other registered handlers.
    static const QStringList schemes{u"http"_s, u"https"_s, u"mailto"_s, u"tel"_s};
    return url.isValid() && schemes.contains(url.scheme().toLower()) &&
           (url.scheme().startsWith(u"http", Qt::CaseInsensitive) ? !url.host().isEmpty()
                                                                  : !url.path().isEmpty());
}

Links::Links(UrlLauncher *launcher, SnackChannel *snacks, QObject *parent)
    : QObject(parent), m_launcher(launcher), m_snacks(snacks) {}

Links *Links::create(QQmlEngine *qml, QJSEngine *) {
    return QmlParts::take<Links>(qml);
}

QCoro::Task<> Links::openLink(QPointer<QObject> view, QString url) {
    const QUrl parsed(url, QUrl::StrictMode);
    bool opened = false;
    if (isOpenableLink(parsed)) {
        try {
            opened = co_await m_launcher->open(parsed);
        } catch (const std::exception &) {
            opened = false;
        }
    }
    if (!opened && view) {
        Q_EMIT m_snacks->snack(view, t(u"Could not open the link."_s));
    }
}

QCoro::Task<> Links::openSibling(QPointer<QObject> view, QString webUrl, QString action) {
    const bool opened = co_await openVeskApp(m_launcher, std::move(webUrl), std::move(action));
    if (!opened && view) {
        Q_EMIT m_snacks->snack(view, t(u"Could not open the link."_s));
    }
}

void Links::open(QObject *view, const QString &url) {
    openLink(view, url);
}

void Links::openItem(QObject *view, const SupportItem &item, Api *api, VeskRegistry *family) {
    openSupportItem(view, item, api, family);
}

// An item naming a sibling app opens that app; any other item, or an app the family does not
// know, opens its link.
// Not a coroutine itself: the task owns copies of what it needs, whatever becomes of the item.
QCoro::Task<> Links::openSupportItem(QPointer<QObject> view, SupportItem item, Api *api,
                                     const VeskRegistry *family) {
    const std::optional<VeskApp> sibling =
        item.app.isEmpty() || !family ? std::nullopt : family->appById(item.app);
    if (item.kind == u"app" && sibling) {
        return openSibling(std::move(view), family->webUrl(*sibling),
                           item.action.isEmpty() ? u"home"_s : item.action);
    }
    return openLink(std::move(view), api ? api->abs(item.url) : item.url);
}
