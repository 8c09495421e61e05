/*
 * Builds the JSON reply for one course by walking its visible sections and its quizzes and asking
 * LearnerView for locks, done marks and scores. Titles and other fixed fields come from the course
 * book, worksheet state straight from the session, and the progress part from a ProgressView made
 * for the same day as the learner's view. Ownership is not tested, so callers settle that first.
 */
#include "outline_view.h"

#include "core/session.h"
#include "course_book.h"
#include "json_text.h"
#include "learner_view.h"
#include "progress_view.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::StringLiterals;

QJsonObject OutlineView::json(int courseId) const {
    const QJsonObject course = m_learner.book().course(courseId);
    const QJsonArray tracks = course.value(u"tracks").toArray();
    const ProgressView progress(m_learner.session(), courseId, m_learner.today());
    return {{u"course"_s, m_learner.card(courseId)},
            {u"sections"_s, sections(courseId)},
            {u"quizzes"_s, quizzes(courseId)},
            {u"tracks"_s, tracks},
            {u"need_track"_s, !tracks.isEmpty() && m_learner.trackOf(courseId).isEmpty()},
            {u"support"_s, objectOrNull(course.value(u"support"))},
            {u"progress"_s, progress.json()}};
}

QJsonArray OutlineView::sections(int courseId) const {
    QJsonArray list;
    for (const QJsonObject &one : m_learner.visibleSections(courseId))
        list.append(section(courseId, one));
    return list;
}

QJsonObject OutlineView::section(int courseId, const QJsonObject &section) const {
    const QString track = section.value(u"track").toString(u"core"_s);
    // Only a plan lock brings the upgrade text. A section of another track reports "track" even
    // when the plan is too low as well, so its upgrade stays null.
    const bool planLocked = m_learner.sectionLock(courseId, section) == u"plan";
    QJsonArray lessons;
    for (const QJsonValue id : section.value(u"lessons").toArray())
        lessons.append(lessonRef(courseId, section, id.toInt()));
    // A core section gets a null track label unless the course itself lists a track with the key
    // "core".
    return {{u"title"_s, section.value(u"title")},
            {u"track"_s, track},
            {u"track_label"_s, textOrNull(m_learner.trackLabel(courseId, track))},
            {u"upgrade"_s, planLocked ? textOrNull(section.value(u"upgrade").toString()) : QJsonValue()},
            {u"lessons"_s, lessons}};
}

// The section is passed in because its lock applies to each of its lessons: in a section locked by
// plan, every row says "plan", whatever its own unlock date.
QJsonObject OutlineView::lessonRef(int courseId, const QJsonObject &section, int lessonId) const {
    const QJsonObject lesson = m_learner.book().lesson(lessonId);
    const QJsonObject worksheet = m_learner.session().entry(u"worksheets"_s, lessonId).toObject();
    const bool worksheetDone = worksheet.value(u"done").toBool();
    // "has_worksheet" tells whether the lesson has one at all, "worksheet" whether the learner
    // marked it done. Answers saved without the done flag leave "worksheet" null.
    return {{u"id"_s, lessonId},
            {u"title"_s, lesson.value(u"title")},
            {u"type"_s, lesson.value(u"type")},
            {u"minutes"_s, lesson.value(u"minutes").toInt()},
            {u"done"_s, m_learner.isDone(lessonId)},
            {u"locked"_s, textOrNull(m_learner.lockOf(courseId, section, lesson))},
            {u"unlock_on"_s, textOrNull(lesson.value(u"unlock_on").toString())},
            {u"has_worksheet"_s, lesson.value(u"worksheet").isObject()},
            {u"worksheet"_s, worksheetDone ? QJsonValue(u"done"_s) : QJsonValue()}};
}

// All quizzes of the course are listed, whatever the learner's track or plan, and the rows carry
// no lock.
QJsonArray OutlineView::quizzes(int courseId) const {
    QJsonArray list;
    for (const QJsonValue quiz : m_learner.book().quizzes(courseId))
        list.append(quizRef(quiz.toObject()));
    return list;
}

QJsonObject OutlineView::quizRef(const QJsonObject &quiz) const {
    const int id = quiz.value(u"id").toInt();
    // With a pass mark of 80, a score of 79.8 is shown as 79 and not passed; rounding would show
    // 80 beside a failed quiz. Before the first try the score is null, not 0.
    const std::optional<double> score = m_learner.quizScore(id);
    // The client reads the score as a whole number (a fraction would read as
    // 0), so the row shows the kept score cut to whole percent, as the client
    // cuts the score of a submission; "passed" compares the exact score.
    return {{u"id"_s, id},
            {u"title"_s, quiz.value(u"title")},
            {u"count"_s, quiz.value(u"questions").toArray().size()},
            {u"pass_pct"_s, quiz.value(u"pass_pct").toInt()},
            {u"score"_s, score ? QJsonValue(static_cast<qint64>(std::trunc(*score))) : QJsonValue()},
            {u"passed"_s, m_learner.quizPassed(quiz)}};
}
