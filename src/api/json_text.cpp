/*
 * Turns one JSON value into text by switching on its type, with whole numbers split from fractions
 * and containers written back out as compact JSON.
 */
#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

using namespace Qt::StringLiterals;

QString jsonTextForm(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        // Qt's reader stores whole numbers (75 and 75.0 alike) as integers.
        const QVariant raw = value.toVariant();
        // 75.0 arrives here as an integer and prints as 75, while 0.5 falls through to the
        // shortest-digits form below and prints as 0.5.
        if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int) {
            return QString::number(raw.toLongLong());
        }
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}
