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
class SnackChannel;
class SupportItem;
class UrlLauncher;
class VeskApp;
class VeskRegistry;

// Whether an address from the service's data may be handed to the system: http and https
// addresses with a host, mailto and tel.
bool isOpenableLink(const QUrl &url);

// Opening addresses for the app: the service's links, the sibling apps and the support items,
// handed to `launcher`. Every failure ends in a snack bar on `snacks`, shown only while the item
// that asked still exists. Made once by the app root; QML gets it from its engine.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Links(UrlLauncher *launcher, SnackChannel *snacks, QObject *parent = nullptr);
    static Links *create(QQmlEngine *qml, QJSEngine *);

    UrlLauncher *launcher() const { return m_launcher; }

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

    // `view` is the item that asked; its window shows the snack bar.
    Q_INVOKABLE void open(QObject *view, const QString &url);
    // SupportItem.open for QML: the sibling app (one `family` knows) or the item's link.
    Q_INVOKABLE void openItem(QObject *view, const SupportItem &item, Api *api,
                              VeskRegistry *family = nullptr);

private:
    UrlLauncher *m_launcher;
    SnackChannel *m_snacks;
};
