#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

// Dates as the learner reads them: day, short month (translated) and year, e.g. 7 Mar 2025.

// The calendar date in Indian Standard Time of an ISO 8601 instant (a time without a zone
// is UTC); the empty text for an absent or unreadable value.
QString istDate(const std::optional<QString> &text);

// The calendar date of an ISO 8601 date or date-time as written (with a zone: its UTC date);
// an unreadable value comes back unchanged.
QString plainDate(const std::optional<QString> &text);

// Indian Standard Time: the zone "Asia/Kolkata" from the time-zone database, or, where the
// database lacks it, the same fixed +05:30 (the zone has had no daylight saving since 1945).
QTimeZone indianTime();
// True when the time-zone database knows "Asia/Kolkata".
bool indianTimeKnown();
