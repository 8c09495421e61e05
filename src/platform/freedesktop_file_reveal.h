#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN

#include "file_reveal.h"

#include <QString>

class UrlLauncher;

// Linux desktops: the file manager's D-Bus interface (org.freedesktop.FileManager1.ShowItems)
// on the session bus selects the file in a window of its folder. When no file manager
// answers, the folder itself goes to `launcher`.
class FreedesktopFileReveal : public FileReveal {
public:
    static constexpr auto kService = "org.freedesktop.FileManager1";

    // `service`: the bus name to ask; a test gives the name of its own fake.
    explicit FreedesktopFileReveal(UrlLauncher *launcher, QString service = QString::fromLatin1(kService))
        : m_launcher(launcher), m_service(std::move(service)) {}

    QCoro::Task<bool> reveal(QString path) override;

private:
    UrlLauncher *m_launcher;
    QString m_service;
};

#endif
