#include "freedesktop_file_reveal.h"

#ifndef Q_OS_WIN

#include "url_launcher.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A file manager that has to be started by the bus takes a moment; one that hangs must not
// keep the learner waiting long.
constexpr int kAnswerWithinMs = 8000;

QCoro::Task<bool> showItems(QString service, QString uri) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, u"/org/freedesktop/FileManager1"_s,
                                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{uri} << QString();
    const QDBusPendingCall pending = bus.asyncCall(call, kAnswerWithinMs);
    // Deleted later: the wait ends inside the watcher's own signal.
    const std::shared_ptr<QDBusPendingCallWatcher> watcher(new QDBusPendingCallWatcher(pending),
                                                           [](QDBusPendingCallWatcher *w) { w->deleteLater(); });
    // Already answered or not, the watcher signals from the event loop.
    co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return !watcher->isError();
}
} // namespace

QCoro::Task<bool> FreedesktopFileReveal::reveal(QString path) {
    const QFileInfo file(path);
    const QString uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const bool shown = co_await showItems(m_service, uri);
    if (shown) {
        co_return true;
    }
    // No file manager on the bus: at least the folder, without the selection.
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    co_return co_await UrlLauncher::current()->open(folder);
}

#endif
