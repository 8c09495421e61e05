/*
 * Keeps two copies of a course's progress, the one handed in and the one shown, and turns the
 * shown one into texts, bars and labels for QML. A goal change or a practice log goes to the store
 * and comes back as a pending answer: hold() counts it, and when it finishes, the matching handler
 * may replace the shown progress and returns the snack bar text. Handed progress and service
 * answers both reach the screen through show().
 */
#include "practice_board.h"

#include "i18n/i18n.h"
#include "store/pending.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

PracticeBoard::PracticeBoard(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &PracticeBoard::textsChanged);
}

void PracticeBoard::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT learningChanged();
    }
}

void PracticeBoard::setCourseId(int id) {
    if (id != m_courseId) {
        m_courseId = id;
        Q_EMIT courseIdChanged();
    }
}

void PracticeBoard::setProgress(const Progress &progress) {
    // The same progress handed again (the course screen rebuilt without a new outline) keeps
    // what the service has answered since.
    if (progress.json == m_handed.json) {
        return;
    }
    // Service answers change m_shown alone, so the test above still recognises the outline's old
    // progress after a goal change and does not put it back.
    m_handed = progress;
    Q_EMIT progressChanged();
    show(progress);
}

void PracticeBoard::setDark(bool dark) {
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT textsChanged();
    }
}

void PracticeBoard::show(const Progress &progress) {
    m_shown = progress;
    Q_EMIT shownChanged();
    // The bars, the legend and the minutes label notify through textsChanged, so shownChanged
    // alone would leave them stale.
    Q_EMIT textsChanged();
}

QString PracticeBoard::weekText() const {
    return QString::number(m_shown.weekDays()) + u'/' + QString::number(m_shown.goal());
}

int PracticeBoard::choiceOf(int goal) {
    // A goal of 0 shows as 1 and one of 9 as 7; weekText() keeps the number as it came.
    return std::clamp(goal, 1, 7);
}

QString PracticeBoard::barKind(const DayRecord &day) {
    if (day.practice) {
        return u"practice"_s;
    }
    return day.active ? u"study"_s : u"rest"_s;
}

QString PracticeBoard::barTip(const DayRecord &day) {
    if (day.minutes > 0) {
        return day.day + u" · "_s + QString::number(day.minutes) + u' ' + t(u"min"_s);
    }
    return day.day;
}

QVariantList PracticeBoard::bars() const {
    QVariantList list;
    for (const DayRecord &day : m_shown.last14()) {
        list.append(QVariantMap{{u"kind"_s, barKind(day)}, {u"tip"_s, barTip(day)}});
    }
    return list;
}

QString PracticeBoard::legend() const {
    // Practised days are full lime, studied ones lime at a third over the panel: brighter than
    // the panel on the dark theme, darker than it on the light one.
    const QString shades = m_dark ? t(u"Bright: practised · Dim: studied · Best streak"_s)
                                  : t(u"Dark: practised · Light: studied · Best streak"_s);
    return shades + u": "_s + QString::number(m_shown.best());
}

QVariantList PracticeBoard::goalChoices() const {
    QVariantList list;
    for (int days = 1; days <= 7; ++days) {
        list.append(QVariantMap{{u"value"_s, days},
                                {u"text"_s, tn(u"{n} day a week"_s, u"{n} days a week"_s, days)}});
    }
    return list;
}

QString PracticeBoard::minutesLabel() const {
    return tn(u"minute practised"_s, u"minutes practised"_s, m_shown.practiceMinutes());
}

std::optional<int> PracticeBoard::readMinutes(const QString &text) {
    const QString s = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < s.size() && (s.at(at) == u'-' || s.at(at) == u'+')) {
        negative = s.at(at) == u'-';
        ++at;
    }
    // Reached by a blank text and by a lone sign: neither has a digit to read.
    if (at == s.size()) {
        return std::nullopt;
    }
    // Digits of any script count: a learner writing in Devanagari or Bengali types their own.
    qint64 value = 0;
    for (; at < s.size(); ++at) {
        const int digit = s.at(at).digitValue();
        // digitValue() also gives a value to some characters that are not decimal digits, such as
        // a superscript two; isDigit() keeps those out.
        if (digit < 0 || !s.at(at).isDigit()) {
            return std::nullopt;
        }
        value = value * 10 + digit;
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The limit is on the size without its sign: 2147483647 passes, and -2147483648 is
        // refused.
        if (value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
    }
    return int(negative ? -value : value);
}

int PracticeBoard::minutesOf(const QString &text) {
    return readMinutes(text).value_or(0);
}

QString PracticeBoard::minutesError(const QString &text) {
    // A blank field gets no error line although minutesValid() is false for it, so a freshly
    // opened dialog shows no complaint.
    if (text.trimmed().isEmpty() || readMinutes(text)) {
        return {};
    }
    return t(u"Write the minutes as a whole number, like 20."_s);
}

void PracticeBoard::setGoal(int days) {
    // The store is held by a QPointer and reads null once destroyed; the call then does nothing,
    // and the board never turns busy.
    if (m_learning) {
        hold(m_learning->setGoalLater(m_courseId, days), &PracticeBoard::goalAnswered);
    }
}

void PracticeBoard::logPractice(const QString &minutesText, const QString &noteText) {
    if (m_learning) {
        hold(m_learning->logPracticeLater(m_courseId, minutesOf(minutesText), noteOf(noteText), {}, {}, 0),
             &PracticeBoard::logAnswered);
    }
}

void PracticeBoard::hold(Pending *answer, QString (PracticeBoard::*told)(const Pending &)) {
    // As a child of the board, an answer still out is destroyed along with it.
    answer->setParent(this);
    connect(answer, &Pending::finished, this, [this, answer, told] {
        const QString text = (this->*told)(*answer);
        // The answer is still emitting finished() here, so it may only be deleted once control is
        // back in the event loop.
        answer->deleteLater();
        // The handler has already run, so the new progress is shown before the controls come back.
        // With two requests out, the first answer takes the count from 2 to 1 and busy stays on.
        if (--m_out == 0) {
            Q_EMIT busyChanged();
        }
        if (!text.isEmpty()) {
            Q_EMIT snack(text);
        }
    });
    if (++m_out == 1) {
        Q_EMIT busyChanged();
    }
}

QString PracticeBoard::goalAnswered(const Pending &answer) {
    // Whatever went wrong, the goal is untouched and the learner is told to check the network.
    if (answer.failed() || answer.value().metaType() != QMetaType::fromType<Progress>()) {
        return t(u"Could not reach the server. Check your internet connection."_s);
    }
    show(answer.value().value<Progress>());
    return {};
}

QString PracticeBoard::logAnswered(const Pending &answer) {
    if (answer.failed()) {
        return t(answer.error());
    }
    // A log can succeed without bringing a Progress: it was queued on the device, and the figures
    // shown stay as they are until a later answer.
    if (answer.value().metaType() != QMetaType::fromType<Progress>()) {
        return t(u"Saved on this device — it will be sent when you are back online."_s);
    }
    show(answer.value().value<Progress>());
    return t(u"Practice logged"_s);
}
