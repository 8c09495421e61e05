/*
 * Passes the address to the desktop and returns its answer without suspending.
 */
#include "url_launcher.h"

#include <QDesktopServices>

QCoro::Task<bool> DesktopUrlLauncher::open(QUrl url) {
    co_return QDesktopServices::openUrl(url);
}
