/*
 * Converts reminder settings to and from JSON. Reading is lenient: a value of the wrong type
 * becomes a default or some text instead of an error, and times are not checked here. Writing the
 * stored text is done by hand to fix the key order.
 */
#include "reminder_settings.h"

#include "i18n/i18n.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {
QString timeText(const QJsonValue &value, const QString &fallback) {
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? u"true"_s : u"false"_s;
    }
    if (value.isDouble()) {
        // A bare number survives as text: 7 becomes "7", which timePiece() can read as an hour.
        return QString::number(value.toDouble());
    }
    // An array or an object holds no time; read as text it gives none.
    return QString();
}
} // namespace

// Spaces around the digits are accepted and the range is not checked: " 07 " gives 7, "25" gives
// 25, and "7a" gives the fallback.
int timePiece(const QString &piece, int fallback) {
    bool ok = false;
    const int value = piece.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QJsonObject ReminderSettings::toJson() const {
    return QJsonObject{{u"study"_s, study},
                       {u"practice"_s, practice},
                       {u"study_at"_s, studyAt},
                       {u"practice_at"_s, practiceAt}};
}

QString ReminderSettings::toJsonText() const {
    // QJsonObject sorts its keys; the stored text keeps the settings' own order.
    const auto text = [](const QString &value) {
        // Wrapping the string in an array lets Qt do the JSON escaping. Cutting the first and last
        // byte then removes the brackets: ["19:00"] leaves "19:00" with its quotes.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    const auto flag = [](bool on) { return on ? u"true"_s : u"false"_s; };
    // One arg() call with all four values replaces the places in a single pass, so a %1 inside a
    // time text is not replaced in turn.
    return u"{\"study\":%1,\"practice\":%2,\"study_at\":%3,\"practice_at\":%4}"_s.arg(
        flag(study), flag(practice), text(studyAt), text(practiceAt));
}

ReminderSettings ReminderSettings::fromJson(const QJsonObject &json) {
    ReminderSettings settings;
    settings.study = json.value(u"study").toBool(false);
    settings.practice = json.value(u"practice").toBool(false);
    settings.studyAt = timeText(json.value(u"study_at"), settings.studyAt);
    settings.practiceAt = timeText(json.value(u"practice_at"), settings.practiceAt);
    return settings;
}

ReminderTexts ReminderTexts::current() {
    // The values are matched to the struct's fields by position, so both orders must change
    // together.
    return {t(u"Time to study"_s), t(u"Open Vu Viduraze and continue your course."_s),
            t(u"Time to practise"_s), t(u"A few minutes of practice today keeps your streak going."_s)};
}
