#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <qqmlintegration.h>

class FileReveal;
class QQmlEngine;
class QJSEngine;
class SnackChannel;
class UrlLauncher;

// Handing a text or a file on from the share sheet: the clipboard, an e-mail, WhatsApp, the
// file manager. What goes wrong ends in a snack bar for `view` on `snacks`, as with links.
// Made once by the app root; QML gets it from its engine.
class Sharing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Sharing(UrlLauncher *launcher, FileReveal *reveal, SnackChannel *snacks, QObject *parent = nullptr);
    static Sharing *create(QQmlEngine *qml, QJSEngine *);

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
    UrlLauncher *m_launcher;
    FileReveal *m_reveal;
    SnackChannel *m_snacks;
};
