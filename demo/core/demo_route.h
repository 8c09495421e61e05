#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <optional>

class DemoCall;

// One route: a method, a path pattern and its handler. Patterns are plain
// paths with captures: "{id}" takes digits, "{name}" one path segment, and
// "{path}" the rest of the path (for static files in sub-folders).
class DemoRoute {
public:
    using Handler = std::function<QHttpServerResponse(const DemoCall &)>;
    enum class Access { Public, Learner };

    DemoRoute(QHttpServerRequest::Method method, const QString &pattern, Handler handler, Access access);

    // The captured pieces when the path fits the pattern (whatever the method).
    std::optional<QStringList> match(const QString &path) const;
    QHttpServerRequest::Method method() const { return m_method; }
    Access access() const { return m_access; }
    QHttpServerResponse run(const DemoCall &call) const { return m_handler(call); }

private:
    static QRegularExpression compile(const QString &pattern);

    QHttpServerRequest::Method m_method;
    QRegularExpression m_regex;
    Handler m_handler;
    Access m_access;
};
