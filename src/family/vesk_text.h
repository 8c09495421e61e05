#pragma once

#include <QObject>
#include <qqmlintegration.h>

// The family pages' texts for QML. QML calls `I18n.rt`, which reads the language code so that
// its bindings follow a change of language.
class VeskText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString rt(const QString &text) const;
};
