#pragma once

// The family's shared profile file under a test's own home, where the apps keep it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline QString sharedProfilePath(const QTemporaryDir &home) {
    return home.filePath(QStringLiteral("VESK/profile.json"));
}

inline bool writeSharedProfile(const QTemporaryDir &home, const QByteArray &text) {
    QDir().mkpath(home.filePath(QStringLiteral("VESK")));
    QFile out(sharedProfilePath(home));
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}
