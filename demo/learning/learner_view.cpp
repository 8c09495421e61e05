/*
 * Combines the fixed course data of CourseBook with one learner's session to tell what that
 * learner owns, sees, has open and has done. Ownership comes from the plan, visibility from the
 * chosen track, and locks from track, plan and date, tested in that order. Progress counts and
 * open lessons are both built on the visible sections, but only open lessons take the date into
 * account. Nothing is written here, and lookups that find nothing give empty values.
 */
#include "learner_view.h"

#include "core/session.h"
#include "course_book.h"
#include "json_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString core = u"core"_s;

QString trackOfSection(const QJsonObject &section) {
    return section.value(u"track").toString(core);
}
} // namespace

LearnerView::LearnerView(const CourseBook &book, const Session &session, QDate today)
    : m_book(book), m_session(session), m_today(today) {
    // The done ids are copied once, while tracks, scores, worksheets and certificates are read
    // from the session at each call. A view made before a lesson is finished therefore keeps the
    // old done set, and a new view is needed to see the change.
    for (const QJsonValue id : session.state(u"done"_s).toArray())
        m_done.insert(id.toInt());
}

bool LearnerView::hasCourse(int courseId) const {
    // A plan alone is not enough: a plan for a course that the book lacks does not count, and
    // neither does id 0, the book's answer for an unknown lesson or quiz, unless a course had that
    // id.
    return m_book.hasCourse(courseId) && !planOf(courseId).isEmpty();
}

QList<int> LearnerView::courseIds() const {
    QList<int> ids;
    for (int id : m_book.courseIds()) {
        if (hasCourse(id))
            ids.append(id);
    }
    return ids;
}

QJsonObject LearnerView::card(int courseId) const {
    const QJsonObject course = m_book.course(courseId);
    const QList<int> counted = countedLessons(courseId);
    const auto done = static_cast<int>(
        std::count_if(counted.cbegin(), counted.cend(), [this](int id) { return isDone(id); }));
    const auto total = static_cast<int>(counted.size());
    // The percentage is cut, not rounded: 2 of 3 lessons gives 200 / 3 = 66, so 100 appears only
    // when every counted lesson is done. With no counted lessons it is 0, which also avoids
    // dividing by zero.
    return {{u"id"_s, courseId},
            {u"title"_s, course.value(u"title")},
            {u"subtitle"_s, course.value(u"subtitle")},
            {u"cover"_s, textOrNull(course.value(u"cover").toString())},
            {u"pct"_s, total > 0 ? done * 100 / total : 0},
            {u"done"_s, done},
            {u"total"_s, total},
            {u"certificate"_s, textOrNull(certificate(courseId).value(u"serial").toString())},
            {u"track_label"_s, textOrNull(trackLabel(courseId, trackOf(courseId)))},
            {u"tier_label"_s, tier(courseId).value(u"label").toString()}};
}

QJsonObject LearnerView::tier(int courseId) const {
    const QString plan = planOf(courseId);
    for (const QJsonValue entry : m_book.course(courseId).value(u"tiers").toArray()) {
        if (entry[u"key"].toString() == plan)
            return entry.toObject();
    }
    return {};
}

QList<QJsonObject> LearnerView::visibleSections(int courseId) const {
    const QString chosen = trackOf(courseId);
    QList<QJsonObject> sections;
    for (const QJsonValue value : m_book.course(courseId).value(u"sections").toArray()) {
        const QString track = trackOfSection(value.toObject());
        if (track == core || chosen.isEmpty() || track == chosen)
            sections.append(value.toObject());
    }
    return sections;
}

QString LearnerView::sectionLock(int courseId, const QJsonObject &section) const {
    const QString track = trackOfSection(section);
    // With no track chosen trackOf() is empty and differs from the section's track, so track
    // sections are locked until the choice. This test comes first, so a section that fails on both
    // track and plan reports "track".
    if (track != core && trackOf(courseId) != track)
        return u"track"_s;
    const QString needed = section.value(u"plan").toString();
    // Tiers rank by their position in the course's list, so their order in the data matters. With
    // tiers a, b, c, plan a (0) is locked out of a section that needs b (1), while c (2) gets in.
    if (!needed.isEmpty() && tierRank(courseId, planOf(courseId)) < tierRank(courseId, needed))
        return u"plan"_s;
    return {};
}

QString LearnerView::lockOf(int courseId, const QJsonObject &section, const QJsonObject &lesson) const {
    QString lock = sectionLock(courseId, section);
    const QDate opens = QDate::fromString(lesson.value(u"unlock_on").toString(), Qt::ISODate);
    // The date matters only when the section itself is open. A lesson with unlock_on 2030-05-10 is
    // locked on the 9th and open on the 10th; a missing or unreadable date is invalid and locks
    // nothing.
    if (lock.isEmpty() && opens.isValid() && m_today < opens)
        lock = u"drip"_s;
    return lock;
}

QString LearnerView::trackOf(int courseId) const {
    return m_session.entry(u"tracks"_s, courseId).toString();
}

QString LearnerView::trackLabel(int courseId, const QString &key) const {
    for (const QJsonValue track : m_book.course(courseId).value(u"tracks").toArray()) {
        if (!key.isEmpty() && track[u"key"].toString() == key)
            return track[u"label"].toString();
    }
    return {};
}

bool LearnerView::needsTrack(int courseId) const {
    return !m_book.course(courseId).value(u"tracks").toArray().isEmpty() && trackOf(courseId).isEmpty();
}

int LearnerView::courseOfQuiz(int quizId) const {
    const int courseId = m_book.courseOfQuiz(quizId);
    return hasCourse(courseId) ? courseId : 0;
}

std::optional<double> LearnerView::quizScore(int quizId) const {
    const QJsonValue score = m_session.entry(u"quiz_scores"_s, quizId);
    // A missing entry is not a number, so a quiz never tried stays distinct from one scored 0.
    if (!score.isDouble())
        return std::nullopt;
    return score.toDouble();
}

bool LearnerView::quizPassed(const QJsonObject &quiz) const {
    const std::optional<double> score = quizScore(quiz.value(u"id").toInt());
    // Compares the unrounded score, so 79.6 fails a pass mark of 80. No score yet counts as not
    // passed.
    return score && *score >= quiz.value(u"pass_pct").toDouble();
}

QJsonObject LearnerView::certificate(int courseId) const {
    return m_session.entry(u"certificates"_s, courseId).toObject();
}

QJsonObject LearnerView::lesson(int lessonId) const {
    // Only ownership is tested here. A locked lesson still comes back in full, text and video
    // included, so callers that must respect locks ask lessonLock() as well.
    if (!hasCourse(m_book.courseOfLesson(lessonId)))
        return {};
    const QJsonObject source = m_book.lesson(lessonId);
    const QJsonObject worksheet = worksheetEntry(lessonId);
    return {{u"id"_s, lessonId},
            {u"title"_s, source.value(u"title")},
            {u"type"_s, source.value(u"type")},
            {u"minutes"_s, source.value(u"minutes").toInt()},
            {u"done"_s, isDone(lessonId)},
            {u"text"_s, source.value(u"text").toString()},
            {u"video"_s, objectOrNull(source.value(u"video"))},
            {u"pdf"_s, textOrNull(source.value(u"pdf").toString())},
            {u"image"_s, textOrNull(source.value(u"image").toString())},
            {u"practice"_s, objectOrNull(source.value(u"practice"))},
            {u"worksheet"_s, objectOrNull(source.value(u"worksheet"))},
            {u"worksheet_answers"_s, worksheet.value(u"answers").toObject()},
            {u"worksheet_done"_s, worksheet.value(u"done").toBool()}};
}

// For an unknown lesson the section and lesson are empty and no lock applies, so the empty answer
// means "open" only once the lesson is known to exist.
QString LearnerView::lessonLock(int lessonId) const {
    return lockOf(m_book.courseOfLesson(lessonId), m_book.sectionOf(lessonId), m_book.lesson(lessonId));
}

QList<int> LearnerView::openLessons(int courseId) const {
    QList<int> open;
    for (const QJsonObject &section : visibleSections(courseId)) {
        for (const QJsonValue id : section.value(u"lessons").toArray()) {
            // Visible is not the same as open: before a track is chosen the sections of all tracks
            // are visible, and this test drops their lessons.
            if (lockOf(courseId, section, m_book.lesson(id.toInt())).isEmpty())
                open.append(id.toInt());
        }
    }
    return open;
}

QString LearnerView::planOf(int courseId) const {
    return m_session.learner().value(u"plans").toObject().value(QString::number(courseId)).toString();
}

// The -1 for a key that is not listed sorts below the first tier, so a plan the course does not
// list is locked out of sections that need a listed one.
int LearnerView::tierRank(int courseId, const QString &key) const {
    const QJsonArray tiers = m_book.course(courseId).value(u"tiers").toArray();
    for (qsizetype i = 0; i < tiers.size(); ++i) {
        if (tiers[i][u"key"].toString() == key)
            return static_cast<int>(i);
    }
    return -1;
}

QJsonObject LearnerView::worksheetEntry(int lessonId) const {
    return m_session.entry(u"worksheets"_s, lessonId).toObject();
}

QList<int> LearnerView::countedLessons(int courseId) const {
    QList<int> counted;
    for (const QJsonObject &section : visibleSections(courseId)) {
        // Before a track is chosen only core sections pass here, so choosing one can lower the
        // percentage: 2 of 4 core lessons is 50, and a track with 4 more makes it 2 of 8, or 25.
        if (!sectionLock(courseId, section).isEmpty())
            continue;
        for (const QJsonValue id : section.value(u"lessons").toArray())
            counted.append(id.toInt());
    }
    return counted;
}
