#pragma once

#include <QJsonValue>
#include <QString>

// Any JSON value as text, the way the service's and the family's own scripts print it:
// whole numbers without a fraction, others in their shortest exact form, true and false,
// arrays and objects as compact JSON. Null and a missing value give an empty text.
QString jsonTextForm(const QJsonValue &value);
