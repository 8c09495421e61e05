#pragma once

#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>

// The shapes every reply of the demo takes: a JSON object, or an error as
// {"error": text} with a status of 400 or more, which the client shows as is.
namespace DemoReply {

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse json(const QJsonObject &body, Status status = Status::Ok);
QHttpServerResponse error(Status status, const QString &text);
QHttpServerResponse ok();
// A page for people, not the client: the public certificate check.
QHttpServerResponse html(const QString &page, Status status = Status::Ok);

// Frequent errors, worded once so every route says them the same way.
QHttpServerResponse notFound();
QHttpServerResponse courseNotFound();
QHttpServerResponse lessonNotFound();
// 403 is what the client reads as "locked" when it finishes a lesson.
QHttpServerResponse lessonLocked();
QHttpServerResponse signInAgain();

} // namespace DemoReply
