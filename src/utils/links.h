#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlintegration.h>

class Api;
class QQmlEngine;
class QJSEngine;
class QUrl;
class SupportItem;
class VeskApp;
class VeskRegistry;

// Whether an address from the service's data may be handed to the system: http and https
// addresses with a host, mailto and tel.
bool isOpenableLink(const QUrl &url);

// Opens `url` in an external application. Every failure (not a URI, a launcher error or
// refusal) ends in the snack bar "Could not open the link.", shown only while `view`
// still exists. Never raises.
QCoro::Task<> openLink(QPointer<QObject> view, QString url);
// Opens a sibling app on `action`; the same snack bar when nothing took it.
QCoro::Task<> openSibling(QPointer<QObject> view, QString webUrl, QString action);
// Opens a support item: the sibling app it names (when `family` knows it), else its link (made
// absolute on `api`). Failures end in the link snack bar shown on `view`; nothing is raised.
QCoro::Task<> openSupportItem(QPointer<QObject> view, SupportItem item, Api *api,
                              const VeskRegistry *family = nullptr);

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
    // SupportItem.open for QML: the sibling app (one `family` knows) or the item's link.
    Q_INVOKABLE void openItem(QObject *view, const SupportItem &item, Api *api,
                              VeskRegistry *family = nullptr);

Q_SIGNALS:
    void snack(QObject *view, const QString &text);

private:
    Links() = default;
};
