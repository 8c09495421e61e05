/*
 * Hands addresses to the system's launcher and reports a failure through the signal of the single
 * Links object, which carries the view and the text. The call from QML starts the coroutine and
 * does not wait for it.
 */
#include "links.h"

#include "i18n/i18n.h"
#include "platform/url_launcher.h"

#include <QQmlEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

QCoro::Task<> openLink(QPointer<QObject> view, QString url) {
    const QUrl parsed(url, QUrl::StrictMode);
    bool opened = false;
    // A relative or schemeless text is not an address any application can take.
    if (parsed.isValid() && !parsed.scheme().isEmpty()) {
        try {
            opened = co_await UrlLauncher::current()->open(parsed);
        } catch (const std::exception &) {
            opened = false;
        }
    }
    if (!opened && view) {
        Q_EMIT Links::instance()->snack(view, t(u"Could not open the link."_s));
    }
}

Links *Links::instance() {
    static Links *links = new Links;
    return links;
}

Links *Links::create(QQmlEngine *, QJSEngine *) {
    // Each engine is given the same static object, so none of them may delete it.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Links::open(QObject *view, const QString &url) { openLink(view, url); }
