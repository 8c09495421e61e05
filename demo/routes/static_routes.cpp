#include "static_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Named here rather than guessed from the system's MIME database, so the demo
// answers the same on every machine.
QByteArray mimeTypeOf(const QString &path) {
    static const QHash<QString, QByteArray> types{
        {u"png"_s, "image/png"},
        {u"svg"_s, "image/svg+xml"},
        {u"jpg"_s, "image/jpeg"},
        {u"jpeg"_s, "image/jpeg"},
        {u"webp"_s, "image/webp"},
        {u"pdf"_s, "application/pdf"},
        {u"json"_s, "application/json"},
        {u"txt"_s, "text/plain; charset=utf-8"},
        {u"html"_s, "text/html; charset=utf-8"},
    };
    return types.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

// The signed demo update made at build time: the archive, and its entry in the registry.
QByteArray updateFile(const QString &name) {
    QFile file(QStringLiteral(VU_DEMO_UPDATES_DIR) + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The registry with this app's row offering the demo update, at this server's address, in the
// entry of the platform the update was signed for.
QByteArray registryWithUpdate(const QByteArray &registry, const QUrl &requested) {
    QJsonObject entry = QJsonDocument::fromJson(updateFile(u"learning-update.json"_s)).object();
    QJsonObject root = QJsonDocument::fromJson(registry).object();
    if (entry.isEmpty() || root.isEmpty())
        return registry;
    QUrl zip = requested.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    zip.setPath(u"/static/updates/learning-%1.tar.gz"_s.arg(entry.value(u"build").toInteger()));
    entry.insert(u"zip"_s, zip.toString());
    // The entry goes under the key of the platform it was signed for.
    const QString platform = entry.take(u"platform"_s).toString();
    QJsonArray apps = root.value(u"apps").toArray();
    for (qsizetype i = 0; i < apps.size(); ++i) {
        QJsonObject app = apps.at(i).toObject();
        if (app.value(u"id").toString() == u"learning") {
            app.insert(platform, entry);
            apps.replace(i, app);
        }
    }
    root.insert(u"apps"_s, apps);
    return QJsonDocument(root).toJson();
}

QHttpServerResponse staticFile(const DemoServer &server, const DemoCall &call) {
    const QString relative = call.arg(0);
    if (relative.startsWith(u"updates/"_s)) {
        const QString name = relative.mid(8);
        const QByteArray bytes =
            name.contains(u'/') || name.startsWith(u'.') ? QByteArray() : updateFile(name);
        return bytes.isEmpty() ? DemoReply::notFound() : QHttpServerResponse("application/gzip", bytes);
    }
    const QString path = server.data().staticFile(relative);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return DemoReply::notFound();
    if (relative == u"vesk-apps.json")
        return QHttpServerResponse(mimeTypeOf(path),
                                   registryWithUpdate(file.readAll(), call.request().url()));
    return QHttpServerResponse(mimeTypeOf(path), file.readAll());
}

} // namespace

void addStaticRoutes(DemoServer &server) {
    server.route(
        DemoServer::Method::Get, u"/static/{path}"_s,
        [&server](const DemoCall &call) { return staticFile(server, call); }, DemoServer::Access::Public);
}
