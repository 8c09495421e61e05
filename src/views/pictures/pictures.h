#pragma once

#include "store/prefs_source.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class HttpClient;
class Preferences;

// Course covers and lesson pictures: fetched once, kept in memory for the run and, up to
// 600 KiB, in the preference store so they show offline too.
class Pictures {
public:
    static constexpr qsizetype kMaxStored = 614400;
    // Beyond any real cover or lesson picture; a larger reply is dropped unread.
    static constexpr qint64 kMaxFetched = 20 * 1024 * 1024;
    // The picture's bytes, or nullopt when it cannot be had. Never throws. `prefs`: the store
    // the picture is kept in; without one it is kept in memory only.
    static QCoro::Task<std::optional<QByteArray>> load(QString url, PrefsSource prefs);
    // Bytes already in memory for this run, without waiting.
    static std::optional<QByteArray> cached(const QString &url);
    static bool _svg(const QString &url);

    // For tests: the network limit, and a fresh memory.
    static void setLimit(std::chrono::milliseconds limit);
    static void forgetMemory();
};
