#include "sync_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "learning/course_book.h"
#include "learning/json_number.h"
#include "learning/learner_view.h"
#include "learning/progress_record.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

using Outcome = ProgressRecord::Outcome;

// A lesson that is locked or unknown is refused, as finishing it online would
// be; an id that is no number at all is refused as it was sent, so the client
// can still drop it.
QJsonObject syncDone(ProgressRecord &record, const QJsonArray &done) {
    QJsonArray saved;
    QJsonArray refused;
    for (const QJsonValue value : done) {
        const std::optional<int> id = wholeNumber(value);
        if (id && record.finishLesson(*id) == Outcome::Saved)
            saved.append(*id);
        else
            refused.append(id ? QJsonValue(*id) : value);
    }
    return {{u"saved"_s, saved}, {u"refused"_s, refused}};
}

void syncWorksheets(ProgressRecord &record, const QJsonArray &worksheets) {
    for (const QJsonValue value : worksheets) {
        const std::optional<int> id = wholeNumber(value[u"lesson_id"]);
        const QJsonValue answers = value[u"answers"];
        if (id && answers.isObject())
            record.saveWorksheet(*id, answers.toObject(), value[u"done"].toBool());
    }
}

// A log carries the day it was made on the device; a day still to come is
// not a practice that happened.
void syncPractice(ProgressRecord &record, const LearnerView &learner, const QJsonArray &logs) {
    for (const QJsonValue value : logs) {
        const QJsonObject log = value.toObject();
        const std::optional<int> courseId = wholeNumber(log.value(u"course_id"));
        const QDate day = QDate::fromString(log.value(u"day").toString(), Qt::ISODate);
        if (!courseId || !learner.hasCourse(*courseId) || !day.isValid() || day > learner.today())
            continue;
        if (record.practiceProblem(*courseId, log).isEmpty())
            record.logPractice(*courseId, day, log);
    }
}

QHttpServerResponse sync(const CourseBook &book, const DemoCall &call) {
    ProgressRecord record(book, *call.session(), call.today());
    const LearnerView learner(book, *call.session(), call.today());
    const QJsonObject reply = syncDone(record, call.body().value(u"done").toArray());
    syncWorksheets(record, call.body().value(u"worksheets").toArray());
    syncPractice(record, learner, call.body().value(u"practice").toArray());
    return DemoReply::json(reply);
}

} // namespace

void addSyncRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    server.route(DemoServer::Method::Post, u"/api/v1/learning/sync"_s,
                 [book](const DemoCall &call) { return sync(*book, call); });
}
