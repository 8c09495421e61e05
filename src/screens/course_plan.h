#pragma once

#include "api/models.h"
#include "store/learning.h"
#include "store/pending.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <qqmlintegration.h>

// The course screen's rules and actions: what the outline's header, quizzes and certificate
// say, which lesson a tap or "Continue" opens and with which sequence, the offline copy's
// time and the saving flag, and the track choice. It asks for the outline itself when the
// screen says so (a reload shows the progress indicator until the new outline is in).
// Refusals and outcomes go to the snack bar. The screen's QML lays out and binds.
class CoursePlan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(int courseId READ courseId WRITE setCourseId NOTIFY courseIdChanged)
    // The outline asked for last; only reload() replaces it, and the rest follows it.
    Q_PROPERTY(Pending *pending READ pending NOTIFY pendingChanged)
    // A pulled refresh runs: the ring at the top turns until its outline is in.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY outlineChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged)
    Q_PROPERTY(QVariant outline READ outlineValue NOTIFY outlineChanged)
    Q_PROPERTY(CourseCard course READ course NOTIFY outlineChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY outlineChanged)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY outlineChanged)
    Q_PROPERTY(Progress progress READ progress NOTIFY outlineChanged)
    Q_PROPERTY(bool hasSupport READ hasSupport NOTIFY outlineChanged)
    Q_PROPERTY(CourseSupport support READ support NOTIFY outlineChanged)
    Q_PROPERTY(bool needTrack READ needTrack NOTIFY outlineChanged)
    // {key, label} per track, in order.
    Q_PROPERTY(QVariantList tracks READ tracks NOTIFY outlineChanged)
    // {quiz (the QuizRef), title, subtitle, passed} per quiz, in order.
    Q_PROPERTY(QVariantList quizzes READ quizzes NOTIFY textsChanged)
    Q_PROPERTY(bool certificateEarned READ certificateEarned NOTIFY outlineChanged)
    Q_PROPERTY(QString certificateText READ certificateText NOTIFY textsChanged)
    Q_PROPERTY(QString certificateButton READ certificateButton NOTIFY textsChanged)
    // The offline copy's saved-at text; empty when the course has none.
    Q_PROPERTY(QString savedAt READ savedAt NOTIFY savedChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    Q_PROPERTY(QString savedText READ savedText NOTIFY savedChanged)
    // A save or an update of the offline copy runs (and a removal asked for meanwhile).
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A track choice is out, or taken and its new outline not yet there: no second one goes.
    Q_PROPERTY(bool choosing READ choosing NOTIFY choosingChanged)

public:
    // Error: the outline failed, or its course cannot be read.
    enum class Phase { Loading, Error, Content };
    Q_ENUM(Phase)

    explicit CoursePlan(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    int courseId() const { return m_courseId; }
    void setCourseId(int id);
    Pending *pending() const { return m_pending; }
    bool refreshing() const { return m_refreshing; }
    Phase phase() const;
    QString errorText() const;
    QVariant outlineValue() const { return m_outline ? QVariant::fromValue(*m_outline) : QVariant(); }
    // The outline shown; nullopt while there is none.
    void setOutline(std::optional<Outline> outline);

    bool readable() const { return m_course.has_value(); }
    CourseCard course() const { return m_course.value_or(CourseCard()); }
    const QVariantList &sections() const { return m_sections; }
    bool hasProgress() const { return m_outline && m_outline->progress(); }
    Progress progress() const;
    bool hasSupport() const { return m_outline && m_outline->support(); }
    CourseSupport support() const;
    bool needTrack() const { return m_outline && m_outline->needTrack(); }
    QVariantList tracks() const;
    QVariantList quizzes() const;
    bool certificateEarned() const { return m_course && m_course->certificate(); }
    QString certificateText() const;
    QString certificateButton() const;
    const QString &savedAt() const { return m_savedAt; }
    bool saved() const { return !m_savedAt.isEmpty(); }
    QString savedText() const;
    bool saving() const { return m_saving; }
    bool choosing() const { return m_choosing; }
    // The confirmation's question for the track of that key: "Choose {track}?".
    Q_INVOKABLE QString trackQuestion(const QString &key) const;

    // The lessons the lesson screen may show, in outline order: every lesson without a lock.
    static QList<int> sequence(const Outline &outline);
    // What "Continue" opens: the first open lesson not done, else the first open lesson.
    static std::optional<LessonRef> resumeTarget(const Outline &outline);
    // Why a tap on `lesson` opens nothing; nullopt when it opens.
    static std::optional<QString> refusal(const LessonRef &lesson);
    static QString quizSubtitle(const QuizRef &quiz);

    // A tap on a lesson (a LessonRef): {lessonIds, index} for the lesson screen, or an empty
    // map when it opens nothing (the snack bar says why).
    Q_INVOKABLE QVariantMap open(const QVariant &lesson);
    // "Continue" / "Start learning": open() of the lesson to resume; empty when there is none.
    Q_INVOKABLE QVariantMap resume();

    // Asks for the outline again; the progress indicator shows until it is in.
    Q_INVOKABLE void reload();
    // Pull to refresh: a reload with the ring turning.
    Q_INVOKABLE void pull();

    Q_INVOKABLE void loadSaved();
    // Saves the course for offline use, or replaces the saved copy; nothing while one runs.
    Q_INVOKABLE void save();
    // Removes the saved copy. Asked for while a save runs, it waits for the save and goes after
    // it, so that the copy is gone in the end.
    Q_INVOKABLE void unsave();
    // Sends the choice once; further choices are dropped until the outline is read again,
    // which a taken choice asks for.
    Q_INVOKABLE void chooseTrack(const QString &key);

Q_SIGNALS:
    void learningChanged();
    void courseIdChanged();
    void pendingChanged();
    void refreshingChanged();
    void outlineChanged();
    void textsChanged();
    void savedChanged();
    void savingChanged();
    void choosingChanged();
    // The track was taken: the outline is being read again.
    void trackChosen();

private:
    static QCoro::Task<> runLoadSaved(QPointer<CoursePlan> self);
    static QCoro::Task<> runSave(QPointer<CoursePlan> self);
    static QCoro::Task<> runUnsave(QPointer<CoursePlan> self, QPointer<Learning> learning, int courseId);
    static QCoro::Task<> runChooseTrack(QPointer<CoursePlan> self, QString key);
    void takeOutline();
    void setRefreshing(bool refreshing);
    void snack(const QString &text);
    void setSavedAt(const QString &at);
    void setSaving(bool saving);
    void setChoosing(bool choosing);

    QPointer<Learning> m_learning;
    int m_courseId = 0;
    // Owned; the one it replaces is deleted.
    Pending *m_pending = nullptr;
    bool m_refreshing = false;
    std::optional<Outline> m_outline;
    std::optional<CourseCard> m_course;
    QVariantList m_sections;
    QString m_savedAt;
    bool m_saving = false;
    // Set by a removal asked for during the save it belongs to; shared with that save's run,
    // which carries it out even when the screen is gone by then.
    std::shared_ptr<bool> m_removeAfterSave;
    bool m_removing = false;
    bool m_choosing = false;
    // The track was taken: the choice stays closed until the next outline arrives.
    bool m_awaitOutline = false;
};
