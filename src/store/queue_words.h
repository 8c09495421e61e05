#pragma once

#include <QString>

// What the device's queues hold, as the learner counts it.
struct QueueCounts {
    qint64 lessons = 0;
    qint64 worksheets = 0;
    qint64 minutes = 0;      // of the practice logs
    qint64 practiceLogs = 0; // named only when they hold no minutes
    bool isEmpty() const { return lessons == 0 && worksheets == 0 && minutes == 0 && practiceLogs == 0; }
};

// The counts as one list in the current language, with its plural rules: "2 lessons, answers
// to 1 worksheet and 15 minutes of practice". Empty when there is nothing.
QString queueList(const QueueCounts &counts);
// "2 lessons and 15 minutes of practice sent."; empty when nothing was sent.
QString sentNotice(const QueueCounts &counts);
// The offline banner's line for what waits; empty when nothing waits.
QString waitingNotice(const QueueCounts &counts);
// The sign-out warning for what would be lost; empty when nothing waits.
QString unsentWarning(const QueueCounts &counts);
