/*
 * Builds the demo's HTTP replies in layers: the fixed errors pass a status and text to error(),
 * which wraps the text in an object and hands it to json(). A change to either therefore reaches
 * all of them, while html() builds its response on its own.
 */
#include "demo_reply.h"

using namespace Qt::StringLiterals;

namespace DemoReply {

QHttpServerResponse json(const QJsonObject &body, Status status) {
    return QHttpServerResponse(body, status);
}

QHttpServerResponse error(Status status, const QString &text) {
    return json(QJsonObject{{u"error"_s, text}}, status);
}

QHttpServerResponse ok() {
    return json(QJsonObject{{u"ok"_s, true}});
}

QHttpServerResponse html(const QString &page, Status status) {
    // toUtf8() has to agree with the charset declared beside it, or non-ASCII text would show
    // garbled.
    return QHttpServerResponse("text/html; charset=utf-8", page.toUtf8(), status);
}

QHttpServerResponse notFound() {
    return error(Status::NotFound, u"Not found."_s);
}

QHttpServerResponse courseNotFound() {
    return error(Status::NotFound, u"Course not found."_s);
}

QHttpServerResponse lessonNotFound() {
    return error(Status::NotFound, u"Lesson not found."_s);
}

QHttpServerResponse lessonLocked() {
    return error(Status::Forbidden, u"This lesson is locked."_s);
}

QHttpServerResponse signInAgain() {
    return error(Status::Unauthorized, u"Please sign in again."_s);
}

} // namespace DemoReply
