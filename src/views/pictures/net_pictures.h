#pragma once

#include <QObject>
#include <qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// QML's way to network pictures: `source(url)` gives the image address that the picture
// provider serves. Creating this singleton installs the provider on its engine, so every
// engine that shows a picture has one.
class NetPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static NetPictures *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE static QString source(const QString &url);
    Q_INVOKABLE static bool isSvg(const QString &url);
    // Whether the picture is already in memory, so a view can skip its loading frame.
    Q_INVOKABLE static bool isLoaded(const QString &url);

private:
    // Not default-constructible: QML would then make it with `new` and never call create(),
    // and the provider would be missing.
    explicit NetPictures(QObject *parent) : QObject(parent) {}
};
