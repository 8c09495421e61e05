#pragma once

#include <QColor>
#include <QObject>
#include <qqmlintegration.h>

// Dates and chip text colours for the views.
class Format : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Empty text stands for an absent value.
    Q_INVOKABLE QString istDate(const QString &text) const;
    Q_INVOKABLE QString plainDate(const QString &text) const;
    // A chip's text colour: the colour itself on dark, moved 45 % towards black on light.
    Q_INVOKABLE static QColor readable(const QColor &colour, bool dark);
};
