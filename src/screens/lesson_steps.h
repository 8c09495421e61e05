#pragma once

#include "api/models.h"
#include "store/learning.h"
#include "store/pending.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <qqmlintegration.h>

// The lesson screen's state and rules: the position in the course's lessons, the pending
// lesson, the blocks it shows, the navigation row, and what a completion leads to. The
// screen's QML lays these out and binds to them.
class LessonSteps : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(int courseId READ courseId WRITE setCourseId NOTIFY learningChanged)
    Q_PROPERTY(QList<int> lessonIds READ lessonIds WRITE setLessonIds NOTIFY positionChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY positionChanged)

    Q_PROPERTY(int position READ position NOTIFY positionChanged)
    Q_PROPERTY(int count READ count NOTIFY positionChanged)
    Q_PROPERTY(bool hasLessons READ hasLessons NOTIFY positionChanged)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY positionChanged)
    Q_PROPERTY(bool canNext READ canNext NOTIFY positionChanged)
    Q_PROPERTY(bool last READ last NOTIFY positionChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

    Q_PROPERTY(Pending *pending READ pending NOTIFY positionChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY lessonChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY lessonChanged)

    Q_PROPERTY(Lesson lesson READ lesson NOTIFY lessonChanged)
    Q_PROPERTY(QString lessonTitle READ lessonTitle NOTIFY lessonChanged)
    Q_PROPERTY(int minutes READ minutes NOTIFY lessonChanged)
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY lessonChanged)
    Q_PROPERTY(QString videoUrl READ videoUrl NOTIFY lessonChanged)
    Q_PROPERTY(QString pdfUrl READ pdfUrl NOTIFY lessonChanged)
    Q_PROPERTY(QStringList paragraphs READ paragraphs NOTIFY lessonChanged)
    Q_PROPERTY(bool hasPractice READ hasPractice NOTIFY lessonChanged)
    Q_PROPERTY(SupportItem practice READ practice NOTIFY lessonChanged)
    Q_PROPERTY(bool hasWorksheet READ hasWorksheet NOTIFY lessonChanged)
    Q_PROPERTY(Worksheet worksheet READ worksheet NOTIFY lessonChanged)
    Q_PROPERTY(bool noContent READ noContent NOTIFY lessonChanged)

    Q_PROPERTY(bool busy READ busy NOTIFY rowChanged)
    Q_PROPERTY(bool finishedHere READ finishedHere NOTIFY rowChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY rowChanged)
    Q_PROPERTY(QString mainAction READ mainAction NOTIFY rowChanged)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY rowChanged)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY rowChanged)

public:
    // NoLessons: there are no lessons to show.
    enum class Phase { NoLessons, Loading, Error, Lesson };
    Q_ENUM(Phase)

    // The main button of the navigation row. `action` is "complete", "next" or "back";
    // `label` is the English text, translated where it is shown.
    struct MainButton {
        QString action;
        QString label;
        bool enabled = false;
        bool operator==(const MainButton &) const = default;
    };
    static MainButton mainButton(bool loaded, bool finished, bool last, bool busy);

    // What an answer to "complete" leads to. `snack` is English (or the service's message),
    // translated where it is shown.
    struct Outcome {
        QString snack;
        bool finished = false;
        bool moveOn = false;
        bool operator==(const Outcome &) const = default;
    };
    // `answer` is the completion, or nullopt when it failed; `apiMessage` is the refusal's
    // message when it failed with one (nullopt for any other failure). `stillShown`: the
    // lesson it was made for is the one on screen.
    static Outcome outcome(std::optional<Completion> answer, std::optional<QString> apiMessage, bool last,
                           bool stillShown);

    // The blocks a loaded lesson shows, in the language `lang`.
    struct Parts {
        QString title;
        int minutes = 0;
        QString picture; // as the lesson gives them, not yet absolute
        QString video;
        QString pdf;
        QStringList paragraphs;
        std::optional<SupportItem> practice;
        std::optional<Worksheet> worksheet;
        // "No content added to this lesson yet.": no text, picture, video or PDF.
        bool noContent = true;
    };
    static Parts parts(const Lesson &lesson, const QString &lang);

    // `index` clamped to the positions of `count` lessons (0 when there are none).
    static int clampIndex(int index, int count);
    // "Lesson 3 / 12", translated.
    static QString titleFor(int position, int count);

    explicit LessonSteps(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    int courseId() const { return m_courseId; }
    void setCourseId(int id);
    const QList<int> &lessonIds() const { return m_lessonIds; }
    void setLessonIds(const QList<int> &ids);
    int index() const { return m_index; }
    void setIndex(int index);

    int position() const { return m_position; }
    int count() const { return int(m_lessonIds.size()); }
    bool hasLessons() const { return !m_lessonIds.isEmpty(); }
    bool canPrevious() const { return m_position >= 1; }
    bool canNext() const { return m_position < count() - 1; }
    bool last() const { return m_position >= count() - 1; }
    QString title() const { return titleFor(m_position, count()); }
    int lessonId() const { return hasLessons() ? m_lessonIds.at(m_position) : 0; }

    Pending *pending() const { return m_pending; }
    Phase phase() const;
    QString errorText() const;

    const Lesson &lesson() const { return m_lesson; }
    QString lessonTitle() const { return m_parts.title; }
    int minutes() const { return m_parts.minutes; }
    QString pictureUrl() const { return absolute(m_parts.picture); }
    QString videoUrl() const { return absolute(m_parts.video); }
    QString pdfUrl() const { return absolute(m_parts.pdf); }
    const QStringList &paragraphs() const { return m_parts.paragraphs; }
    bool hasPractice() const { return m_parts.practice.has_value(); }
    SupportItem practice() const { return m_parts.practice.value_or(SupportItem()); }
    bool hasWorksheet() const { return m_parts.worksheet.has_value(); }
    Worksheet worksheet() const { return m_parts.worksheet.value_or(Worksheet()); }
    bool noContent() const { return m_parts.noContent; }

    // The lesson shown has a completion out. Each lesson has its own: one lesson's completion
    // neither holds nor frees another's "Mark complete".
    bool busy() const { return m_busyLessons.contains(lessonId()); }
    bool finishedHere() const { return m_finishedHere; }
    bool loaded() const { return m_loaded; }
    bool finished() const { return m_finishedHere || (m_loaded && m_lesson.done()); }
    MainButton main() const { return mainButton(m_loaded, finished(), last(), busy()); }
    QString mainAction() const { return main().action; }
    QString mainLabel() const;
    bool mainEnabled() const { return main().enabled; }

    // On first use: the position is the clamped `index` and that lesson loads. Runs once.
    Q_INVOKABLE void start();
    // Shows the lesson at `position`: clears the finished-here flag and loads it.
    Q_INVOKABLE void go(int position);
    // Marks the lesson on screen complete; its outcome arrives as `snack` and, when it moves
    // on, as a `go` to the next position.
    Q_INVOKABLE void complete();
    // The learner opened the lesson's practice tool: logged in the background, never reported.
    Q_INVOKABLE void practiceOpened();

    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void learningChanged();
    void positionChanged();
    void titleChanged();
    void lessonChanged();
    void rowChanged();
    // A snack bar to show, already translated.
    void snack(const QString &text);
    // `go` ran: the content returns to its top.
    void moved();

private:
    static QCoro::Task<> run(QPointer<LessonSteps> self, int position, int lessonId);
    static QCoro::Task<> logQuietly(QPointer<Learning> learning, int courseId, Coursework::PracticeLog log);
    void take();
    void setLesson(Lesson lesson, bool loaded);
    QString absolute(const QString &path) const;

    QPointer<Learning> m_learning;
    int m_courseId = 0;
    QList<int> m_lessonIds;
    int m_index = 0;
    bool m_started = false;
    int m_position = 0;
    // How many times `go` ran: a completion answered after a move belongs to an earlier visit.
    quint64 m_visit = 0;
    Pending *m_pending = nullptr;
    Lesson m_lesson;
    Parts m_parts;
    bool m_loaded = false;
    QSet<int> m_busyLessons;
    bool m_finishedHere = false;
};
