#pragma once

#include "api/models.h"
#include "store/learning.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <optional>
#include <qqmlintegration.h>

// The progress panel's rules: the progress it shows (its own copy, replaced by what the
// service answers to a goal change or a practice log, and by a different progress from the
// course screen), the tiles, the day bars, their tooltips and the legend that names their
// shades in the theme shown, the goal choices, how the practice dialog's fields are read and
// when they can be saved; it sends the goal change and the practice log to the store itself,
// is busy while one is out, and says which snack bar each answer gets. The panel's QML binds
// to it and shows the snack bars.
class PracticeBoard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(int courseId READ courseId WRITE setCourseId NOTIFY courseIdChanged)
    // A goal change or a practice log is out: their controls are off meanwhile.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // What the course screen hands over: the progress its outline carried.
    Q_PROPERTY(Progress progress READ progress WRITE setProgress NOTIFY progressChanged)
    // The progress shown.
    Q_PROPERTY(Progress shown READ shown NOTIFY shownChanged)
    // The theme is dark: practised days are the bright bars there, the dark ones on light.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY textsChanged)
    Q_PROPERTY(int streak READ streak NOTIFY shownChanged)
    Q_PROPERTY(int best READ best NOTIFY shownChanged)
    Q_PROPERTY(int practiceMinutes READ practiceMinutes NOTIFY shownChanged)
    Q_PROPERTY(bool weekMet READ weekMet NOTIFY shownChanged)
    // "3/5": the goal as the service gave it, not held to the choices.
    Q_PROPERTY(QString weekText READ weekText NOTIFY shownChanged)
    // The goal held to 1..7: the choice the drop-down shows.
    Q_PROPERTY(int goalChoice READ goalChoice NOTIFY shownChanged)
    // {kind ("practice", "study" or "rest"), tip} per day, in the service's order.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY textsChanged)
    Q_PROPERTY(QString legend READ legend NOTIFY textsChanged)
    // {value, text} for 1..7 days a week.
    Q_PROPERTY(QVariantList goalChoices READ goalChoices NOTIFY textsChanged)
    // The label under the minutes tile, in the form its number takes.
    Q_PROPERTY(QString minutesLabel READ minutesLabel NOTIFY textsChanged)

public:
    explicit PracticeBoard(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    int courseId() const { return m_courseId; }
    void setCourseId(int id);
    bool busy() const { return m_out > 0; }

    const Progress &progress() const { return m_handed; }
    void setProgress(const Progress &progress);
    const Progress &shown() const { return m_shown; }
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    int streak() const { return m_shown.streak(); }
    int best() const { return m_shown.best(); }
    int practiceMinutes() const { return m_shown.practiceMinutes(); }
    bool weekMet() const { return m_shown.weekMet(); }
    QString weekText() const;
    int goalChoice() const { return choiceOf(m_shown.goal()); }
    QVariantList bars() const;
    QString legend() const;
    QVariantList goalChoices() const;
    QString minutesLabel() const;

    static int choiceOf(int goal);
    // "practice" when practised that day, else "study" when studied, else "rest".
    static QString barKind(const DayRecord &day);
    // The day, and " · 25 min" when minutes were logged.
    static QString barTip(const DayRecord &day);

    // The minutes field: trimmed, a whole number (digits of any script, with an optional
    // sign) or else 0. No range is imposed: the service judges the number.
    Q_INVOKABLE static int minutesOf(const QString &text);
    // The minutes read from the field; nothing when it is blank or not a whole number.
    static std::optional<int> readMinutes(const QString &text);
    // The dialog can be saved: the minutes field holds a whole number.
    Q_INVOKABLE static bool minutesValid(const QString &text) { return readMinutes(text).has_value(); }
    // The line under the minutes field, translated: empty while it is blank or valid.
    Q_INVOKABLE static QString minutesError(const QString &text);
    Q_INVOKABLE static QString noteOf(const QString &text) { return text.trimmed(); }

    // Sends the new weekly goal; the service's progress is shown when it answers.
    Q_INVOKABLE void setGoal(int days);
    // Sends the practice dialog's texts as read by minutesOf() and noteOf().
    Q_INVOKABLE void logPractice(const QString &minutesText, const QString &noteText);

Q_SIGNALS:
    void learningChanged();
    void courseIdChanged();
    void busyChanged();
    // The snack bar text an answer gets; not emitted when there is nothing to say.
    void snack(const QString &text);
    void progressChanged();
    void shownChanged();
    void textsChanged();

private:
    void show(const Progress &progress);
    // Keeps `answer` until it is in, busy meanwhile; `told` gives the snack bar text for it.
    void hold(Pending *answer, QString (PracticeBoard::*told)(const Pending &));
    // The answer to a goal change: the new progress is shown; nothing is said unless it failed.
    QString goalAnswered(const Pending &answer);
    // The answer to a practice log: logged (the new progress is shown), queued on the device,
    // or refused.
    QString logAnswered(const Pending &answer);

    QPointer<Learning> m_learning;
    int m_courseId = 0;
    // Goal changes and practice logs out, whose answers this board owns until they are in.
    int m_out = 0;
    Progress m_handed;
    Progress m_shown;
    bool m_dark = true;
};
