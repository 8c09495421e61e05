/*
 * Changes a learner's progress: each handler builds a short-lived ProgressRecord over the shared
 * book and the caller's session, checks the request, then writes through the record. The two
 * course handlers check the course before the body and answer with the progress read after the
 * change.
 */
#include "progress_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "learning/course_book.h"
#include "learning/json_number.h"
#include "learning/learner_view.h"
#include "learning/progress_record.h"

using namespace Qt::StringLiterals;

namespace {

using Status = DemoReply::Status;
using Outcome = ProgressRecord::Outcome;

// The session is dereferenced without a check, so the routes using this must run only for a call
// that has one.
ProgressRecord recordOf(const CourseBook &book, const DemoCall &call) {
    return ProgressRecord(book, *call.session(), call.today());
}

bool hasCourse(const CourseBook &book, const DemoCall &call) {
    return LearnerView(book, *call.session(), call.today()).hasCourse(call.id());
}

QHttpServerResponse complete(const CourseBook &book, const DemoCall &call) {
    // finishLesson does the checking and the saving in one step. There is no default case, so a
    // compiler that warns about unhandled enumerators will point here when an Outcome is added.
    switch (recordOf(book, call).finishLesson(call.id())) {
    case Outcome::NotFound:
        return DemoReply::lessonNotFound();
    case Outcome::Locked:
        return DemoReply::lessonLocked();
    case Outcome::Saved:
        break;
    }
    return DemoReply::ok();
}

QHttpServerResponse practice(const CourseBook &book, const DemoCall &call) {
    if (!hasCourse(book, call))
        return DemoReply::courseNotFound();
    ProgressRecord record = recordOf(book, call);
    // An empty text means the log is sound. The check has to come before logPractice, whose result
    // is not looked at here.
    if (const QString problem = record.practiceProblem(call.id(), call.body()); !problem.isEmpty())
        return DemoReply::error(Status::BadRequest, problem);
    record.logPractice(call.id(), call.today(), call.body());
    return DemoReply::json({{u"progress"_s, record.progress(call.id())}});
}

QHttpServerResponse goal(const CourseBook &book, const DemoCall &call) {
    if (!hasCourse(book, call))
        return DemoReply::courseNotFound();
    const std::optional<int> days = wholeNumber(call.body().value(u"days"));
    // The empty case is tested first because reading an empty optional is undefined. 1 and 7 are
    // accepted; 0, 8 and anything wholeNumber turns down are refused.
    if (!days || *days < 1 || *days > 7)
        return DemoReply::error(Status::BadRequest, u"Please choose from 1 to 7 days a week."_s);
    ProgressRecord record = recordOf(book, call);
    record.setGoal(call.id(), *days);
    return DemoReply::json({{u"progress"_s, record.progress(call.id())}});
}

} // namespace

void addProgressRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    using Method = DemoServer::Method;
    // Turns a plain (book, call) function into a route handler. The copied pointer keeps the book
    // alive for as long as the handler exists.
    const auto bind = [book](auto handler) {
        return [book, handler](const DemoCall &call) { return handler(*book, call); };
    };
    server.route(Method::Post, u"/api/v1/learning/lesson/{id}/complete"_s, bind(complete));
    server.route(Method::Post, u"/api/v1/learning/course/{id}/practice"_s, bind(practice));
    server.route(Method::Post, u"/api/v1/learning/course/{id}/goal"_s, bind(goal));
}
