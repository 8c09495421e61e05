#include "static_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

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

QHttpServerResponse staticFile(const DemoServer &server, const DemoCall &call) {
    const QString path = server.data().staticFile(call.arg(0));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return DemoReply::notFound();
    return QHttpServerResponse(mimeTypeOf(path), file.readAll());
}

} // namespace

void addStaticRoutes(DemoServer &server) {
    server.route(
        DemoServer::Method::Get, u"/static/{path}"_s,
        [&server](const DemoCall &call) { return staticFile(server, call); }, DemoServer::Access::Public);
}
