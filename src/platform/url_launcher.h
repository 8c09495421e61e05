#pragma once

#include <QCoroTask>
#include <QUrl>

// Opens addresses in an external application (the browser or the registered handler).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when no application took the address.
    virtual QCoro::Task<bool> open(QUrl url) = 0;

    // The launcher of this run: the desktop's unless a test put its own in place.
    static UrlLauncher *current();
    // Null puts the desktop's back.
    static void setCurrent(UrlLauncher *launcher);
};

// The desktop's URL handlers, through QDesktopServices.
class DesktopUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> open(QUrl url) override;
};
