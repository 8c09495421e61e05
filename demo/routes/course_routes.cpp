/*
 * Answers the course requests from a LearnerView made afresh for each call out of the book, the
 * session and the service's date. The three handlers that name a course first check that the
 * learner has it, before anything is read or stored. Only chooseTrack() changes the session; the
 * others just build JSON.
 */
#include "course_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "core/session.h"
#include "learning/course_book.h"
#include "learning/learner_view.h"
#include "learning/outline_view.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

using Status = DemoReply::Status;

LearnerView viewOf(const CourseBook &book, const DemoCall &call) {
    // Needs a call with a session, as the pointer is not checked.
    return LearnerView(book, *call.session(), call.today());
}

QHttpServerResponse courses(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner = viewOf(book, call);
    QJsonArray cards;
    for (int id : learner.courseIds())
        cards.append(learner.card(id));
    return DemoReply::json({{u"courses"_s, cards}});
}

QHttpServerResponse outline(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner = viewOf(book, call);
    if (!learner.hasCourse(call.id()))
        return DemoReply::courseNotFound();
    return DemoReply::json(OutlineView(learner).json(call.id()));
}

// The track is chosen once, as the store sells it; choosing the same track
// again is harmless, another one is refused.
QHttpServerResponse chooseTrack(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner = viewOf(book, call);
    const int id = call.id();
    if (!learner.hasCourse(id))
        return DemoReply::courseNotFound();
    const QString key = call.body().value(u"track").toString();
    // An empty label is taken to mean that the course has no such track. This test comes before
    // the conflict test, so an unknown key gets a bad request even when a track is already chosen.
    if (learner.trackLabel(id, key).isEmpty())
        return DemoReply::error(Status::BadRequest, u"Please choose one of the course's tracks."_s);
    const QString chosen = learner.trackOf(id);
    // Only a different track is refused. The same key passes on and is stored again with the same
    // value, so a client may repeat the request.
    if (!chosen.isEmpty() && chosen != key)
        return DemoReply::error(Status::Conflict, u"Your track is already chosen."_s);
    call.session()->setEntry(u"tracks"_s, id, key);
    return DemoReply::ok();
}

// Only lessons the learner can open go into the pack, so locked content never
// reaches the device.
QHttpServerResponse offlinePack(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner = viewOf(book, call);
    if (!learner.hasCourse(call.id()))
        return DemoReply::courseNotFound();
    QJsonArray lessons;
    for (int lessonId : learner.openLessons(call.id()))
        lessons.append(learner.lesson(lessonId));
    // Taken from the real clock in UTC, not from call.today(), so pinning the service's date does
    // not change this time.
    const QString savedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return DemoReply::json({{u"saved_at"_s, savedAt}, {u"lessons"_s, lessons}});
}

} // namespace

void addCourseRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    using Method = DemoServer::Method;
    // Adapts a function of book and call to the handler the server expects, which takes only the
    // call. The inner lambda holds its own copy of the shared pointer, so the book lives as long
    // as a route uses it, well after this function has returned.
    const auto bind = [book](auto handler) {
        return [book, handler](const DemoCall &call) { return handler(*book, call); };
    };
    server.route(Method::Get, u"/api/v1/learning/courses"_s, bind(courses));
    server.route(Method::Get, u"/api/v1/learning/course/{id}"_s, bind(outline));
    server.route(Method::Post, u"/api/v1/learning/course/{id}/track"_s, bind(chooseTrack));
    server.route(Method::Get, u"/api/v1/learning/course/{id}/offline"_s, bind(offlinePack));
}
