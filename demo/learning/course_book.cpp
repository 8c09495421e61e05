/*
 * Loads the sample courses into hashes once, in the constructor, and answers lookups from them
 * afterwards. Each course is indexed with its lessons and quizzes, and then its sections are
 * checked against the lesson index; mismatches are collected as problems and loading goes on.
 * Courses and lessons are found by key, while sections and quizzes are found by scanning. An id
 * that is not known gives an empty object or 0.
 */
#include "course_book.h"

#include "core/sample_data.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

CourseBook::CourseBook(const SampleData &data) {
    for (const QString &name : data.names(u"courses"_s))
        addCourse(data, data.file(name).toObject());
    // Sorted as numbers, so 9 comes before 10 whatever order the names arrive in;
    // LearnerView::courseIds() keeps this order.
    std::sort(m_courseIds.begin(), m_courseIds.end());
    for (const QJsonValue store : data.list(u"stores"_s))
        m_storeNames.insert(store[u"slug"].toString(), store[u"name"].toString());
}

void CourseBook::addCourse(const SampleData &data, const QJsonObject &course) {
    const int id = course.value(u"id").toInt();
    m_courseIds.append(id);
    m_courses.insert(id, course);
    const QString key = QString::number(id);
    for (const QJsonValue lesson : data.list(u"lessons/"_s + key)) {
        const int lessonId = lesson.toObject().value(u"id").toInt();
        m_lessons.insert(lessonId, lesson.toObject());
        m_lessonCourse.insert(lessonId, id);
    }
    m_quizzes.insert(id, data.list(u"quizzes/"_s + key));
    // Has to follow the lesson loop, because the check looks lessons up in m_lessonCourse.
    checkSections(course);
}

void CourseBook::checkSections(const QJsonObject &course) {
    const int id = course.value(u"id").toInt();
    QSet<int> listed;
    for (const QJsonValue section : course.value(u"sections").toArray()) {
        for (const QJsonValue lessonId : section.toObject().value(u"lessons").toArray()) {
            listed.insert(lessonId.toInt());
            // An unknown lesson looks up as 0, so one test catches both a missing lesson and one
            // indexed under another course.
            if (m_lessonCourse.value(lessonId.toInt()) != id)
                m_problems.append(u"course %1 lists lesson %2, which is not in lessons/%1.json"_s.arg(id).arg(
                    lessonId.toInt()));
        }
    }
    // A lesson outside every section would have no lock rule, so it is refused.
    for (auto it = m_lessonCourse.cbegin(); it != m_lessonCourse.cend(); ++it) {
        if (it.value() == id && !listed.contains(it.key()))
            m_problems.append(u"lesson %1 of course %2 is in no section"_s.arg(it.key()).arg(id));
    }
}

QJsonObject CourseBook::sectionOf(int lessonId) const {
    const QJsonObject course = m_courses.value(courseOfLesson(lessonId));
    for (const QJsonValue section : course.value(u"sections").toArray()) {
        if (section.toObject().value(u"lessons").toArray().contains(lessonId))
            return section.toObject();
    }
    return {};
}

QJsonObject CourseBook::quiz(int id) const {
    // The scan crosses all courses and the first match wins, in no fixed hash order, so quiz ids
    // must be unique across courses.
    for (const QJsonArray &quizzes : m_quizzes) {
        for (const QJsonValue quiz : quizzes) {
            if (quiz.toObject().value(u"id").toInt() == id)
                return quiz.toObject();
        }
    }
    return {};
}

int CourseBook::courseOfQuiz(int quizId) const {
    for (auto it = m_quizzes.cbegin(); it != m_quizzes.cend(); ++it) {
        for (const QJsonValue quiz : it.value()) {
            if (quiz.toObject().value(u"id").toInt() == quizId)
                return it.key();
        }
    }
    return 0;
}
