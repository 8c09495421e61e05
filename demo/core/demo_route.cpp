#include "demo_route.h"

#include <utility>

using namespace Qt::StringLiterals;

DemoRoute::DemoRoute(QHttpServerRequest::Method method, const QString &pattern, Handler handler,
                     Access access)
    : m_method(method), m_regex(compile(pattern)), m_handler(std::move(handler)), m_access(access) {}

std::optional<QStringList> DemoRoute::match(const QString &path) const {
    const QRegularExpressionMatch found = m_regex.match(path);
    if (!found.hasMatch())
        return std::nullopt;
    QStringList captured = found.capturedTexts();
    captured.removeFirst();
    return captured;
}

QRegularExpression DemoRoute::compile(const QString &pattern) {
    QString regex = QRegularExpression::escape(pattern);
    // escape() also escapes the braces; undo that for the three captures.
    // Ids are bounded to nine digits so that they always fit an int.
    regex.replace(u"\\{id\\}"_s, u"([0-9]{1,9})"_s);
    regex.replace(u"\\{name\\}"_s, u"([^/]+)"_s);
    regex.replace(u"\\{path\\}"_s, u"(.+)"_s);
    return QRegularExpression(QRegularExpression::anchoredPattern(regex));
}
