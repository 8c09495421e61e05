#include "vesk_link.h"

#include "platform/url_launcher.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString kFamilyId = u"learning"_s;
} // namespace

QCoro::Task<QStringList> installedVeskApps() {
    co_await ensureVeskRegistry();
    // No installed programs are probed on a desktop: every family app opens on the web.
    QStringList ids;
    for (const VeskApp &app : veskApps()) {
        ids << app.id;
    }
    co_return ids;
}

QCoro::Task<bool> openVeskApp(VeskApp app, QString action) {
    QUrl url(app.webUrl(), QUrl::StrictMode);
    if (!url.isValid()) {
        co_return false;
    }
    // "do" first, then "from"; every reserved character of the action is percent-encoded.
    url.setQuery(u"do="_s + QString::fromLatin1(QUrl::toPercentEncoding(action)) + u"&from="_s + kFamilyId,
                 QUrl::StrictMode);
    co_return co_await UrlLauncher::current()->open(url);
}

QCoro::Task<QStringList> veskDeviceAbis() {
    co_return QStringList{};
}
