#include "explorer_file_reveal.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

QCoro::Task<bool> ExplorerFileReveal::reveal(QString path) {
    // The path is one argument of its own: QProcess quotes it when it holds spaces.
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    co_return QProcess::startDetached(u"explorer.exe"_s, {u"/select,"_s, native});
}

#endif
