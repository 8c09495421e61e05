#include "vesk_link.h"

#include "platform/url_launcher.h"

#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString kFamilyId = u"learning"_s;
} // namespace

QCoro::Task<QStringList> installedVeskApps(VeskRegistry *registry) {
    const QPointer<VeskRegistry> family(registry);
    QStringList ids;
    if (!family) {
        co_return ids;
    }
    co_await family->ensure();
    if (!family) {
        co_return ids;
    }
    // No installed programs are probed on a desktop: every family app opens on the web.
    for (const VeskApp &app : family->apps()) {
        ids << app.id;
    }
    co_return ids;
}

QCoro::Task<bool> openVeskApp(UrlLauncher *launcher, QString webUrl, QString action) {
    QUrl url(webUrl, QUrl::StrictMode);
    if (!url.isValid()) {
        co_return false;
    }
    // "do" first, then "from"; every reserved character of the action is percent-encoded.
    url.setQuery(u"do="_s + QString::fromLatin1(QUrl::toPercentEncoding(action)) + u"&from="_s + kFamilyId,
                 QUrl::StrictMode);
    co_return co_await launcher->open(url);
}

QCoro::Task<QStringList> veskDeviceAbis() {
    co_return QStringList{};
}
