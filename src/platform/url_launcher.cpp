#include "url_launcher.h"

#include <QDesktopServices>

namespace {
UrlLauncher *s_current = nullptr;
}

UrlLauncher *UrlLauncher::current() {
    static DesktopUrlLauncher desktop;
    return s_current ? s_current : &desktop;
}

void UrlLauncher::setCurrent(UrlLauncher *launcher) {
    s_current = launcher;
}

QCoro::Task<bool> DesktopUrlLauncher::open(QUrl url) {
    co_return QDesktopServices::openUrl(url);
}
