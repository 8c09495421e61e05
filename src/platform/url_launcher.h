#pragma once

#include <QCoroTask>
#include <QUrl>

// Opens addresses in an external application (the browser or the registered handler).
// The app root makes the desktop's and hands it to whoever opens addresses; tests hand their own.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when no application took the address.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

// The desktop's URL handlers, through QDesktopServices.
class DesktopUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> open(QUrl url) override;
};
