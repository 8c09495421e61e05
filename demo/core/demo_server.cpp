/*
 * Takes each request along one path: find a route whose pattern and method both fit, look up the
 * session behind the bearer token, decode the body, run the handler, and save the learners' state
 * if the handler changed it. Routes are tried in the order they were added, so the first full
 * match wins. load() has to run before keepStateIn(), because saved state is put into the sessions
 * that load() creates.
 */
#include "demo_server.h"

#include "demo_call.h"
#include "demo_reply.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

DemoServer::DemoServer(QObject *parent) : QAbstractHttpServer(parent) {}

bool DemoServer::load(const QString &dataDir) {
    if (!m_data.load(dataDir))
        return false;
    m_sessions.load(m_data);
    return true;
}

void DemoServer::route(Method method, const QString &pattern, DemoRoute::Handler handler, Access access) {
    m_routes.emplace_back(method, pattern, std::move(handler), access);
}

QDate DemoServer::today() const {
    if (m_today.isValid())
        return m_today;
    // India is 5 h 30 min ahead of UTC, that is 19800 seconds, so from 18:30 UTC on this already
    // gives the next day's date.
    constexpr int istOffset = 5 * 3600 + 30 * 60;
    return QDateTime::currentDateTimeUtc().addSecs(istOffset).date();
}

QString DemoServer::keepStateIn(const QString &path) {
    // Set before the load, so later saves go to this path whatever the load returns.
    m_stateFile.emplace(path);
    return m_stateFile->load(m_sessions);
}

quint16 DemoServer::listenLocal(quint16 port) {
    return listen(QHostAddress(QHostAddress::LocalHost), port);
}

bool DemoServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const QHttpServerResponse response = answer(request);
    log(request, response);
    response.write(makeResponder(request, socket));
    return true;
}

void DemoServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    // Not reached: handleRequest answers every request itself.
    DemoReply::notFound().write(makeResponder(request, socket));
}

QHttpServerResponse DemoServer::answer(const QHttpServerRequest &request) {
    const QString path = request.url().path();
    // Tells 405 from 404. A method mismatch does not end the loop, because the same pattern may be
    // registered again for another method further down.
    bool pathKnown = false;
    for (const DemoRoute &route : m_routes) {
        std::optional<QStringList> args = route.match(path);
        if (!args)
            continue;
        pathKnown = true;
        if (route.method() == request.method())
            return run(route, request, std::move(*args));
    }
    if (pathKnown)
        return DemoReply::error(DemoReply::Status::MethodNotAllowed, u"Method not allowed."_s);
    return DemoReply::notFound();
}

QHttpServerResponse DemoServer::run(const DemoRoute &route, const QHttpServerRequest &request,
                                    QStringList args) {
    // Looked up for public routes too, so their handlers also receive the session of a signed-in
    // learner; a null session stops only Learner routes.
    Session *session = sessionFor(request);
    if (route.access() == Access::Learner && !session)
        return DemoReply::signInAgain();
    std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return DemoReply::error(DemoReply::Status::BadRequest, u"The request body must be a JSON object."_s);
    // The counter is compared before and after the handler, so a request that only reads costs no
    // file write.
    const quint64 changesBefore = session ? session->changes() : 0;
    QHttpServerResponse response =
        route.run(DemoCall(request, std::move(args), std::move(*body), session, today()));
    if (session && session->changes() != changesBefore)
        saveState();
    return response;
}

Session *DemoServer::sessionFor(const QHttpServerRequest &request) const {
    // Header names are compared without case, as HTTP says.
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("authorization", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray scheme = "bearer ";
        // The size is tested first because first() needs at least that many bytes. "Bearer abc"
        // yields the token "abc", while "Bearer " with nothing after it counts as not signed in.
        if (value.size() > scheme.size() && value.first(scheme.size()).toLower() == scheme)
            return m_sessions.byToken(QString::fromUtf8(value.mid(scheme.size()).trimmed()));
        return nullptr;
    }
    return nullptr;
}

std::optional<QJsonObject> DemoServer::bodyOf(const QHttpServerRequest &request) {
    const QByteArray bytes = request.body().trimmed();
    // No body counts as an empty object, so requests that carry none still reach their handler.
    // Malformed JSON or a top-level array gives nullopt, which run() answers with 400.
    if (bytes.isEmpty())
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A state file that cannot be written costs only persistence: the learner's
// change stands in memory, and the reason shows where the demo was started.
void DemoServer::saveState() const {
    if (!m_stateFile)
        return;
    if (const QString problem = m_stateFile->save(m_sessions); !problem.isEmpty()) {
        std::fprintf(stderr, "vu_demo_service: cannot save the state: %s\n", qPrintable(problem));
        std::fflush(stderr);
    }
}

void DemoServer::log(const QHttpServerRequest &request, const QHttpServerResponse &response) const {
    if (!m_logging)
        return;
    // The enum's key name supplies the text, so Get is logged as GET.
    const QByteArray method = QVariant::fromValue(request.method()).toString().toUpper().toUtf8();
    std::fprintf(stderr, "%s %s %d\n", method.constData(), request.url().path().toUtf8().constData(),
                 static_cast<int>(response.statusCode()));
    std::fflush(stderr);
}
