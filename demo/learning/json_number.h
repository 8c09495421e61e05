#pragma once

#include <QJsonValue>
#include <limits>
#include <optional>

// A whole number sent in a request body (an id, minutes, days), or nothing when
// the value is not one or does not fit an int: such input is refused, never
// rounded or wrapped.
inline std::optional<int> wholeNumber(const QJsonValue &value) {
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 number = value.toInteger(none);
    if (number == none || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}
