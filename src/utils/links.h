#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

// Opens `url` in an external application. Every failure (not a URI, a launcher error or
// refusal) ends in the snack bar "Could not open the link.", shown only while `view`
// still exists. Never raises.
QCoro::Task<> openLink(QPointer<QObject> view, QString url);

// Links for QML, and the channel through which their failures reach a snack bar.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Links *instance();
    static Links *create(QQmlEngine *, QJSEngine *);

    // `view` is the item that asked; its window shows the snack bar.
    Q_INVOKABLE void open(QObject *view, const QString &url);

Q_SIGNALS:
    void snack(QObject *view, const QString &text);

private:
    Links() = default;
};
