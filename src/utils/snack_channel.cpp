/*
 * Finds the channel through the QML engine, for QML itself or for a backend object.
 */
#include "snack_channel.h"

#include "qml_parts.h"

SnackChannel *SnackChannel::create(QQmlEngine *qml, QJSEngine *) {
    return QmlParts::take<SnackChannel>(qml);
}

SnackChannel *SnackChannel::of(const QObject *backend) {
    return QmlParts::find<SnackChannel>(qmlEngine(backend));
}
