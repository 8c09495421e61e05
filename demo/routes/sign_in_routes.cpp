/*
 * Signs learners in against the sample data and tells a signed-in learner who they are. Login
 * finds the store by its slug, then a session whose learner belongs to that store and matches the
 * login and password, and hands out that session's token. Both replies are put together by the
 * same helpers, so the customer and store look alike in each.
 */
#include "sign_in_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "core/session.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The slug must match exactly. An empty object stands for no such store, which is what login tests
// for.
QJsonObject findStore(const SampleData &data, const QString &slug) {
    for (const QJsonValue store : data.list(u"stores"_s)) {
        if (store[u"slug"].toString() == slug)
            return store.toObject();
    }
    return {};
}

// The client trims the login, so the demo does not: a stray space must fail
// here to show that the client trimmed. E-mail is compared without case; a
// phone number matches as stored or without the +91 prefix.
bool loginMatches(const QJsonObject &learner, const QString &login) {
    // A learner without a stored email or phone reads as empty text, which an empty login would
    // otherwise match.
    if (login.isEmpty())
        return false;
    const QString phone = learner.value(u"phone").toString();
    // With "+9112345" stored, both "+9112345" and "12345" match. The prefix is added to the login
    // only, so "+9112345" does not match a stored "12345".
    return login.compare(learner.value(u"email").toString(), Qt::CaseInsensitive) == 0 || login == phone ||
           u"+91"_s + login == phone;
}

// Goes through the existing sessions and creates none. The pointer is borrowed from the server's
// sessions, and is null when no learner matches.
Session *findLearner(DemoServer &server, const QString &slug, const QJsonObject &body) {
    const QString login = body.value(u"login").toString();
    const QString password = body.value(u"password").toString();
    for (const auto &session : server.sessions().all()) {
        const QJsonObject &learner = session->learner();
        if (learner.value(u"store").toString() == slug && loginMatches(learner, login) &&
            learner.value(u"password").toString() == password)
            return session.get();
    }
    return nullptr;
}

// Picks the fields one by one because the learner object also holds the password, which must not
// go out in a reply.
QJsonObject customerOf(const Session &session) {
    const QJsonObject &learner = session.learner();
    return {{u"id"_s, learner.value(u"id")},
            {u"name"_s, learner.value(u"name")},
            {u"email"_s, learner.value(u"email")}};
}

QJsonObject storeReply(const QJsonObject &store) {
    return {{u"slug"_s, store.value(u"slug")}, {u"name"_s, store.value(u"name")}};
}

QHttpServerResponse login(DemoServer &server, const DemoCall &call) {
    const QString slug = call.body().value(u"store").toString();
    const QJsonObject store = findStore(server.data(), slug);
    if (store.isEmpty())
        return DemoReply::error(DemoReply::Status::NotFound, u"Store not found."_s);
    const Session *session = findLearner(server, slug, call.body());
    // 400, not 401: the client reads 401 as "your token was refused".
    if (!session)
        return DemoReply::error(DemoReply::Status::BadRequest, u"Wrong login or password."_s);
    return DemoReply::json({{u"token"_s, session->token()},
                            {u"customer"_s, customerOf(*session)},
                            {u"store"_s, storeReply(store)}});
}

QHttpServerResponse me(DemoServer &server, const DemoCall &call) {
    const Session &session = *call.session();
    // A store that is not in the sample data gives an empty "store" object here, not an error as
    // in login.
    const QJsonObject store = findStore(server.data(), session.learner().value(u"store").toString());
    return DemoReply::json({{u"customer"_s, customerOf(session)}, {u"store"_s, storeReply(store)}});
}

} // namespace

// The handlers keep a reference to the server, so it must outlive them.
void addSignInRoutes(DemoServer &server) {
    using Method = DemoServer::Method;
    server.route(
        Method::Post, u"/api/v1/learning/login"_s,
        [&server](const DemoCall &call) { return login(server, call); }, DemoServer::Access::Public);
    server.route(Method::Get, u"/api/v1/learning/me"_s,
                 [&server](const DemoCall &call) { return me(server, call); });
}
