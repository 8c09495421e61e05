#pragma once

#include <QString>
#include <optional>

// Dates as the learner reads them: day, short month (translated) and year, e.g. 7 Mar 2025.

// The calendar date in Indian Standard Time of an ISO 8601 instant (a time without a zone
// is UTC); the empty text for an absent or unreadable value.
QString istDate(const std::optional<QString> &text);

// The calendar date of an ISO 8601 date or date-time as written (with a zone: its UTC date);
// an unreadable value comes back unchanged.
QString plainDate(const std::optional<QString> &text);
