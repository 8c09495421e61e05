#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class SampleData;

// The store's courses as the sample data writes them, indexed once:
// "courses/<id>" (card fields, tiers, tracks, sections listing lesson ids,
// support), "lessons/<course id>" (full lessons) and "quizzes/<course id>".
// It knows nothing of any learner; LearnerView adds that.
class CourseBook {
public:
    explicit CourseBook(const SampleData &data);

    // Mistakes in the sample data (a section naming a lesson that is missing),
    // so the demo refuses to start instead of serving a broken course.
    QStringList problems() const { return m_problems; }

    QList<int> courseIds() const { return m_courseIds; }
    bool hasCourse(int id) const { return m_courses.contains(id); }
    QJsonObject course(int id) const { return m_courses.value(id); }

    bool hasLesson(int id) const { return m_lessons.contains(id); }
    QJsonObject lesson(int id) const { return m_lessons.value(id); }
    int courseOfLesson(int lessonId) const { return m_lessonCourse.value(lessonId); }
    // The section that lists the lesson (every lesson is in exactly one).
    QJsonObject sectionOf(int lessonId) const;

    // The name of a store of "stores" by its slug ("tavrino" gives Tavrino).
    QString storeName(const QString &slug) const { return m_storeNames.value(slug); }

    QJsonArray quizzes(int courseId) const { return m_quizzes.value(courseId); }
    QJsonObject quiz(int id) const;
    int courseOfQuiz(int quizId) const;

private:
    void addCourse(const SampleData &data, const QJsonObject &course);
    void checkSections(const QJsonObject &course);

    QList<int> m_courseIds;
    QHash<int, QJsonObject> m_courses;
    QHash<int, QJsonObject> m_lessons;
    QHash<int, int> m_lessonCourse;
    QHash<int, QJsonArray> m_quizzes;
    QHash<QString, QString> m_storeNames;
    QStringList m_problems;
};
