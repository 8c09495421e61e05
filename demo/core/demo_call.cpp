/*
 * Keeps one request's data together for its handler; the request is held by reference and must
 * outlive this object.
 */
#include "demo_call.h"

#include <utility>

DemoCall::DemoCall(const QHttpServerRequest &request, QStringList args, QJsonObject body, Session *session,
                   QDate today)
    : m_request(request), m_args(std::move(args)), m_body(std::move(body)), m_session(session),
      m_today(today) {}
