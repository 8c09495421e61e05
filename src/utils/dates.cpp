/*
 * Reads ISO 8601 text, settles which calendar day it falls on and writes that day with a
 * translated month. The two public date functions share the parser and the writer but differ in
 * the zone they count the day in and in what they return for unreadable text.
 */
#include "dates.h"

#include "i18n/i18n.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
// 5 × 3600 + 30 × 60 = 19800.
constexpr int kIstOffsetSeconds = 19800;

// The date must be valid, as an invalid one has month 0 and would index before the array; both
// callers check first. The array is built once, but `t` runs at each call.
QString written(const QDate &date) {
    static const QString months[] = {tLater(u"Jan"_s), tLater(u"Feb"_s), tLater(u"Mar"_s), tLater(u"Apr"_s),
                                     tLater(u"May"_s), tLater(u"Jun"_s), tLater(u"Jul"_s), tLater(u"Aug"_s),
                                     tLater(u"Sep"_s), tLater(u"Oct"_s), tLater(u"Nov"_s), tLater(u"Dec"_s)};
    return QString::number(date.day()) + u' ' + t(months[date.month() - 1]) + u' ' +
           QString::number(date.year());
}

QDateTime parseIso(const QString &text) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        parsed = QDateTime::fromString(text, Qt::ISODate);
    }
    return parsed;
}
} // namespace

bool indianTimeKnown() {
    return QTimeZone::isTimeZoneIdAvailable(QByteArrayLiteral("Asia/Kolkata"));
}

QTimeZone indianTime() {
    static const QTimeZone zone =
        indianTimeKnown() ? QTimeZone(QByteArrayLiteral("Asia/Kolkata")) : QTimeZone(kIstOffsetSeconds);
    return zone;
}

QString istDate(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) {
        return {};
    }
    QString value = *text;
    // A time without a zone is read as UTC; a negative offset is a zone too.
    static const QRegularExpression zoned(u"(Z|[+-]\\d\\d(:?\\d\\d)?)$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const qsizetype time = value.indexOf(u'T', 0, Qt::CaseInsensitive);
    if (!value.endsWith(u'Z') && !value.contains(u'+') &&
        (time < 0 || !zoned.match(value.mid(time)).hasMatch())) {
        value += u'Z';
    }
    const QDateTime parsed = parseIso(value);
    if (!parsed.isValid()) {
        return {};
    }
    // For example, 2025-03-07T20:00:00 is taken as 20:00 UTC; with 19800 seconds added it is 01:30
    // the next day, written as 8 Mar 2025.
    return written(parsed.toUTC().addSecs(kIstOffsetSeconds).date());
}

QString plainDate(const std::optional<QString> &text) {
    const QString value = text.value_or(QString());
    // QDate alone would also accept a date-time and drop its zone.
    const QDate date = value.size() == 10 ? QDate::fromString(value, Qt::ISODate) : QDate();
    if (date.isValid()) {
        return written(date);
    }
    // For example, 2025-03-08T01:30:00+05:30 is 20:00 UTC the day before and is written as 7 Mar
    // 2025. An absent value is empty text by now and comes back empty.
    const QDateTime parsed = parseIso(value);
    if (!parsed.isValid()) {
        return value;
    }
    // With a zone the UTC date is written; without one, the date as written.
    return written(parsed.timeSpec() == Qt::LocalTime ? parsed.date() : parsed.toUTC().date());
}
