/*
 * Saves a learner's worksheet answers and prints the worksheet as a PDF. Both handlers first ask
 * refusal() whether the lesson can be used, and go on only when it gives nothing. Saving writes to
 * the learner's progress; printing collects the learner's view of the lesson, the session's names
 * and the day into one Sheet and renders it.
 */
#include "worksheet_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "core/session.h"
#include "learning/course_book.h"
#include "learning/learner_view.h"
#include "learning/progress_record.h"
#include "learning/worksheet_pdf.h"

#include <QUrlQuery>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Status = DemoReply::Status;

// Why the learner cannot use the lesson's worksheet, or nothing.
std::optional<QHttpServerResponse> refusal(const CourseBook &book, const LearnerView &learner, int lessonId) {
    // The order decides the answer: an unknown lesson is reported before a lock, and a locked
    // lesson is reported as locked even when it has no worksheet.
    if (learner.lesson(lessonId).isEmpty())
        return DemoReply::lessonNotFound();
    if (!learner.lessonLock(lessonId).isEmpty())
        return DemoReply::lessonLocked();
    if (!book.lesson(lessonId).value(u"worksheet").isObject())
        return DemoReply::error(Status::NotFound, u"This lesson has no worksheet."_s);
    return std::nullopt;
}

QHttpServerResponse save(const CourseBook &book, const DemoCall &call) {
    // The response cannot be copied, so it is moved out of the optional.
    if (auto refused = refusal(book, LearnerView(book, *call.session(), call.today()), call.id()))
        return std::move(*refused);
    const QJsonValue answers = call.body().value(u"answers");
    const QJsonValue done = call.body().value(u"done");
    // done may be left out or null, and toBool() below then reads it as false. Other types, such
    // as 1 or "true", are refused rather than quietly saved as false.
    if (!answers.isObject() || !(done.isBool() || done.isUndefined() || done.isNull()))
        return DemoReply::error(Status::BadRequest,
                                u"Please send the answers as an object and done as true or false."_s);
    ProgressRecord(book, *call.session(), call.today())
        .saveWorksheet(call.id(), answers.toObject(), done.toBool());
    return DemoReply::ok();
}

// The worksheet in Hindi for "hi" when the lesson has one, else in English,
// as the client picks it on screen.
QHttpServerResponse pdf(const CourseBook &book, const DemoCall &call) {
    const LearnerView learner(book, *call.session(), call.today());
    if (auto refused = refusal(book, learner, call.id()))
        return std::move(*refused);
    const QJsonObject lesson = learner.lesson(call.id());
    const QJsonObject worksheets = lesson.value(u"worksheet").toObject();
    // Both conditions are needed: lang=hi on a lesson with no Hindi sheet falls back to English,
    // as does any other or missing lang.
    const bool hindi =
        call.request().query().queryItemValue(u"lang"_s) == u"hi" && worksheets.value(u"hi").isObject();
    const Session &session = *call.session();
    WorksheetPdf::Sheet sheet;
    sheet.lang = hindi ? u"hi"_s : u"en"_s;
    // Uses the language just chosen as the key, so the text and the language given to the renderer
    // cannot differ.
    sheet.worksheet = worksheets.value(sheet.lang).toObject();
    // Answers never saved read as an empty object, and a missing worksheet_done as false, so the
    // sheet can be printed before it is filled in.
    sheet.answers = lesson.value(u"worksheet_answers").toObject();
    sheet.done = lesson.value(u"worksheet_done").toBool();
    sheet.lessonTitle = lesson.value(u"title").toString();
    sheet.learnerName = session.learner().value(u"name").toString();
    sheet.storeName = book.storeName(session.learner().value(u"store").toString());
    sheet.date = call.today();
    return {QByteArray("application/pdf"), WorksheetPdf::render(sheet)};
}

} // namespace

void addWorksheetRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    using Method = DemoServer::Method;
    // Each handler gets its own copy of the pointer, which keeps the book alive after this
    // function returns.
    const auto bind = [book](auto handler) {
        return [book, handler](const DemoCall &call) { return handler(*book, call); };
    };
    server.route(Method::Post, u"/api/v1/learning/lesson/{id}/worksheet"_s, bind(save));
    server.route(Method::Get, u"/api/v1/learning/lesson/{id}/worksheet.pdf"_s, bind(pdf));
}
