#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// Handing a text or a file on from the share sheet: the clipboard, an e-mail, WhatsApp, the
// file manager. What goes wrong ends in a snack bar for `view`, as with links.
class Sharing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Sharing *instance();
    static Sharing *create(QQmlEngine *, QJSEngine *);

    // A new message in the mail program with `text` as its body; no address, no subject.
    static QUrl mailLink(const QString &text);
    // WhatsApp's own share address: the learner picks the chat there.
    static QUrl whatsAppLink(const QString &text);

    // Puts `text` on the clipboard, then the snack bar "Copied.".
    Q_INVOKABLE void copy(QObject *view, const QString &text);
    Q_INVOKABLE void mail(QObject *view, const QString &text);
    Q_INVOKABLE void whatsApp(QObject *view, const QString &text);
    // The file selected in the file manager (at least its folder).
    Q_INVOKABLE void reveal(QObject *view, const QString &path);

private:
    Sharing() = default;
};
