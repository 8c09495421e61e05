#include "practice_board.h"

#include "i18n/i18n.h"
#include "store/pending.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

PracticeBoard::PracticeBoard(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &PracticeBoard::textsChanged);
}

void PracticeBoard::setProgress(const Progress &progress) {
    // The same progress handed again (the course screen rebuilt without a new outline) keeps
    // what the service has answered since.
    if (progress.json == m_handed.json) {
        return;
    }
    m_handed = progress;
    Q_EMIT progressChanged();
    show(progress);
}

void PracticeBoard::show(const Progress &progress) {
    m_shown = progress;
    Q_EMIT shownChanged();
    Q_EMIT textsChanged();
}

QString PracticeBoard::weekText() const {
    return QString::number(m_shown.weekDays()) + u'/' + QString::number(m_shown.goal());
}

int PracticeBoard::choiceOf(int goal) { return std::clamp(goal, 1, 7); }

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
    return t(u"Dark: practised · Light: studied · Best streak"_s) + u": "_s + QString::number(m_shown.best());
}

QVariantList PracticeBoard::goalChoices() const {
    QVariantList list;
    const QString unit = t(u"days a week"_s);
    for (int days = 1; days <= 7; ++days) {
        list.append(QVariantMap{{u"value"_s, days}, {u"text"_s, QString(QString::number(days) + u' ' + unit)}});
    }
    return list;
}

int PracticeBoard::minutesOf(const QString &text) {
    const QString s = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < s.size() && (s.at(at) == u'-' || s.at(at) == u'+')) {
        negative = s.at(at) == u'-';
        ++at;
    }
    if (at == s.size()) {
        return 0;
    }
    // Digits of any script count: a learner writing in Devanagari or Bengali types their own.
    qint64 value = 0;
    for (; at < s.size(); ++at) {
        const int digit = s.at(at).digitValue();
        if (digit < 0 || !s.at(at).isDigit()) {
            return 0;
        }
        value = value * 10 + digit;
        if (value > std::numeric_limits<int>::max()) {
            return 0;
        }
    }
    return int(negative ? -value : value);
}

QString PracticeBoard::goalAnswered(Pending *answer) {
    if (!answer || answer->loading()) {
        return {};
    }
    // Whatever went wrong, the goal is untouched and the learner is told to check the network.
    if (answer->failed() || answer->value().metaType() != QMetaType::fromType<Progress>()) {
        return t(u"Could not reach the server. Check your internet connection."_s);
    }
    show(answer->value().value<Progress>());
    return {};
}

QString PracticeBoard::logAnswered(Pending *answer) {
    if (!answer || answer->loading()) {
        return {};
    }
    if (answer->failed()) {
        return t(answer->error());
    }
    if (answer->value().metaType() != QMetaType::fromType<Progress>()) {
        return t(u"Saved on this device — it will be sent when you are back online."_s);
    }
    show(answer->value().value<Progress>());
    return t(u"Practice logged"_s);
}
