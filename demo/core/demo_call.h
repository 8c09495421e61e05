#pragma once

#include <QDate>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QStringList>

class Session;

// What a route handler gets for one request: the request, the pieces its path
// pattern captured, the decoded JSON body, the signed-in learner (null on
// public routes) and the demo's date.
class DemoCall {
public:
    DemoCall(const QHttpServerRequest &request, QStringList args, QJsonObject body, Session *session,
             QDate today);

    const QHttpServerRequest &request() const { return m_request; }
    QString arg(qsizetype i) const { return m_args.value(i); }
    // A "{id}" capture; the pattern allows digits only, so this cannot fail.
    int id(qsizetype i = 0) const { return m_args.value(i).toInt(); }
    const QJsonObject &body() const { return m_body; }
    Session *session() const { return m_session; }
    QDate today() const { return m_today; }

private:
    const QHttpServerRequest &m_request;
    QStringList m_args;
    QJsonObject m_body;
    Session *m_session;
    QDate m_today;
};
