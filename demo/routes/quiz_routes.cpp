/*
 * Sends quizzes out and scores the answers that come back. The outgoing quiz is built by QuizView
 * from the learner's view, while scoring uses the quiz straight from the book and stores the
 * result through ProgressRecord.
 */
#include "quiz_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "learning/course_book.h"
#include "learning/learner_view.h"
#include "learning/progress_record.h"
#include "learning/quiz_view.h"

using namespace Qt::StringLiterals;

namespace {

QHttpServerResponse quizNotFound() {
    return DemoReply::error(DemoReply::Status::NotFound, u"Quiz not found."_s);
}

QHttpServerResponse quiz(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner(book, *call.session(), call.today());
    const QJsonObject found = QuizView(learner).json(call.id());
    if (found.isEmpty())
        return quizNotFound();
    return DemoReply::json({{u"quiz"_s, found}});
}

// Every try counts: the score kept is the last one, passed or not.
QHttpServerResponse submit(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner(book, *call.session(), call.today());
    // Course 0 means that none of the learner's courses has this quiz, so nothing is scored or
    // stored for it.
    if (learner.courseOfQuiz(call.id()) == 0)
        return quizNotFound();
    const QJsonValue answers = call.body().value(u"answers");
    // A missing "answers" is refused here, but an empty object goes on and is scored.
    if (!answers.isObject())
        return DemoReply::error(DemoReply::Status::BadRequest, u"Please send your answers."_s);
    const QJsonObject quiz = book.quiz(call.id());
    const double score = QuizView::score(quiz, answers.toObject());
    ProgressRecord(book, *call.session(), call.today()).keepQuizScore(call.id(), score);
    // Reaching the mark is enough: with a pass_pct of 60, a score of 60 passes and 59.9 does not.
    // The score is stored above in either case.
    return DemoReply::json({{u"score"_s, score}, {u"passed"_s, score >= quiz.value(u"pass_pct").toDouble()}});
}

} // namespace

void addQuizRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    using Method = DemoServer::Method;
    const auto bind = [book](auto handler) {
        return [book, handler](const DemoCall &call) { return handler(*book, call); };
    };
    server.route(Method::Get, u"/api/v1/learning/quiz/{id}"_s, bind(quiz));
    server.route(Method::Post, u"/api/v1/learning/quiz/{id}/submit"_s, bind(submit));
}
