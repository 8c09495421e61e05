/*
 * Looks up one lesson as the signed-in learner sees it and sends it, or the reason it is withheld.
 */
#include "lesson_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "learning/course_book.h"
#include "learning/learner_view.h"

using namespace Qt::StringLiterals;

namespace {

QHttpServerResponse lesson(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner(book, *call.session(), call.today());
    const QJsonObject found = learner.lesson(call.id());
    // An empty object means there is no such lesson. This comes before the lock check, so an
    // unknown id is answered as not found, never as locked.
    if (found.isEmpty())
        return DemoReply::lessonNotFound();
    if (!learner.lessonLock(call.id()).isEmpty())
        return DemoReply::lessonLocked();
    return DemoReply::json({{u"lesson"_s, found}});
}

} // namespace

void addLessonRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    server.route(DemoServer::Method::Get, u"/api/v1/learning/lesson/{id}"_s,
                 [book](const DemoCall &call) { return lesson(*book, call); });
}
