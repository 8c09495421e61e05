#include "freedesktop_file_reveal.h"

#ifndef Q_OS_WIN

#include "dbus_call.h"
#include "url_launcher.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// A file manager that has to be started by the bus takes a moment; one that hangs must not
// keep the learner waiting long.
constexpr int kAnswerWithinMs = 8000;

QCoro::Task<bool> showItems(QString service, QString uri) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, u"/org/freedesktop/FileManager1"_s,
                                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{uri} << QString();
    const QDBusMessage answer = co_await callSessionBus(call, kAnswerWithinMs);
    co_return answer.type() == QDBusMessage::ReplyMessage;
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
    co_return co_await m_launcher->open(folder);
}

#endif
