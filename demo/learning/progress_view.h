#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMap>

class Session;

// A learner's study and practice record in one course, as the outline's
// "progress" object. Session state read here: "activity" (course id to a list
// of {"day" or "ago", "minutes", "practice"}), "goals" and "best" (course id to
// a number). Sample entries give "ago" (days before today) so that streaks
// stay alive whenever the demo runs; logged entries give the "day".
class ProgressView {
public:
    ProgressView(const Session &session, int courseId, QDate today);

    QJsonObject json() const;

private:
    struct Day {
        int minutes = 0;
        bool practice = false;
    };

    bool active(QDate day) const { return m_days.contains(day); }
    int streak() const;
    int weekDays() const;
    int practiceMinutes() const;
    QJsonObject dayJson(QDate day) const;

    QMap<QDate, Day> m_days;
    QDate m_today;
    int m_goal;
    int m_best;
};
