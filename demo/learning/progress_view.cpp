/*
 * Folds a course's session entries into one record per date and derives the streak, week and chart
 * figures from that map. The constructor does all the reading of the session; json() and its
 * helpers then use only the members, so a view shows the state as it was when it was built.
 */
#include "progress_view.h"

#include "core/session.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int defaultGoal = 5;
constexpr int chartDays = 14;
} // namespace

ProgressView::ProgressView(const Session &session, int courseId, QDate today)
    : m_today(today), m_goal(session.entry(u"goals"_s, courseId).toInt(defaultGoal)),
      m_best(session.entry(u"best"_s, courseId).toInt()) {
    for (const QJsonValue value : session.entry(u"activity"_s, courseId).toArray()) {
        const QJsonObject entry = value.toObject();
        QDate day = QDate::fromString(entry.value(u"day").toString(), Qt::ISODate);
        // An entry without a readable "day" is placed by "ago"; if that is missing too, it counts
        // as 0 and the entry lands on today.
        if (!day.isValid())
            day = today.addDays(-entry.value(u"ago").toInt());
        // Several entries for one date share a record: their minutes add up and one practice flag
        // marks the whole day. Even an entry of 0 minutes makes the day active, since active()
        // only asks whether the date is in the map.
        Day &record = m_days[day];
        record.minutes += entry.value(u"minutes").toInt();
        record.practice = record.practice || entry.value(u"practice").toBool();
    }
}

QJsonObject ProgressView::json() const {
    QJsonArray last14;
    // Oldest day first: back runs from 13 down to 0, so the last item is today.
    for (int back = chartDays - 1; back >= 0; --back)
        last14.append(dayJson(m_today.addDays(-back)));
    const int days = weekDays();
    return {{u"streak"_s, streak()},
            {u"best"_s, std::max(m_best, streak())},
            {u"goal"_s, m_goal},
            {u"week_days"_s, days},
            {u"week_met"_s, days >= m_goal},
            {u"practice_minutes"_s, practiceMinutes()},
            {u"last14"_s, last14}};
}

// A streak survives a day not yet studied: it counts back from yesterday then.
int ProgressView::streak() const {
    QDate day = active(m_today) ? m_today : m_today.addDays(-1);
    int count = 0;
    for (; active(day); day = day.addDays(-1))
        ++count;
    return count;
}

int ProgressView::weekDays() const {
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so on a Wednesday (3) this goes back 2
    // days.
    const QDate monday = m_today.addDays(1 - m_today.dayOfWeek());
    int count = 0;
    for (QDate day = monday; day <= m_today; day = day.addDays(1))
        count += active(day) ? 1 : 0;
    return count;
}

int ProgressView::practiceMinutes() const {
    int total = 0;
    for (const Day &day : m_days)
        total += day.minutes;
    return total;
}

QJsonObject ProgressView::dayJson(QDate day) const {
    // value() gives a default Day for a date that is not in the map and adds nothing to it, so
    // idle days show 0 minutes and stay inactive.
    const Day record = m_days.value(day);
    return {{u"day"_s, day.toString(Qt::ISODate)},
            {u"active"_s, active(day)},
            {u"practice"_s, record.practice},
            {u"minutes"_s, record.minutes}};
}
