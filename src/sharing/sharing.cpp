#include "sharing.h"

#include "i18n/i18n.h"
#include "platform/clipboard.h"
#include "platform/file_reveal.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "utils/snack_channel.h"

#include <QPointer>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {
// Addresses made here, not taken from the service's data, so they go to the launcher as they
// are (openLink would refuse a mailto: without an address).
QCoro::Task<> launch(UrlLauncher *launcher, SnackChannel *snacks, QPointer<QObject> view, QUrl url) {
    bool opened = false;
    try {
        opened = co_await launcher->open(url);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened && view) {
        Q_EMIT snacks->snack(view, t(u"Could not open the link."_s));
    }
}

QCoro::Task<> showFile(FileReveal *reveal, SnackChannel *snacks, QPointer<QObject> view, QString path) {
    bool shown = false;
    try {
        shown = co_await reveal->reveal(path);
    } catch (const std::exception &) {
        shown = false;
    }
    if (!shown && view) {
        Q_EMIT snacks->snack(view, t(u"Could not open the folder."_s));
    }
}

// Every character but the unreserved ones encoded, "+" and the line feeds included, so that
// the receiving side reads the text back exactly.
QUrl withQuery(const QByteArray &prefix, const QString &text) {
    return QUrl::fromEncoded(prefix + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}
} // namespace

Sharing::Sharing(UrlLauncher *launcher, FileReveal *reveal, SnackChannel *snacks, QObject *parent)
    : QObject(parent), m_launcher(launcher), m_reveal(reveal), m_snacks(snacks) {}

Sharing *Sharing::create(QQmlEngine *qml, QJSEngine *) {
    return QmlParts::take<Sharing>(qml);
}

QUrl Sharing::mailLink(const QString &text) {
    return withQuery("mailto:?body=", text);
}

QUrl Sharing::whatsAppLink(const QString &text) {
    return withQuery("https://wa.me/?text=", text);
}

void Sharing::copy(QObject *view, const QString &text) {
    setClipboardText(text);
    if (view) {
        Q_EMIT m_snacks->snack(view, t(u"Copied."_s));
    }
}

void Sharing::mail(QObject *view, const QString &text) {
    launch(m_launcher, m_snacks, view, mailLink(text));
}

void Sharing::whatsApp(QObject *view, const QString &text) {
    launch(m_launcher, m_snacks, view, whatsAppLink(text));
}

void Sharing::reveal(QObject *view, const QString &path) {
    showFile(m_reveal, m_snacks, view, path);
}
