#pragma once

// What every harness shares: one application object for the whole run, made before the first
// input, with its folders (configuration, data, temporary files) in a scratch folder of its
// own, and a way to run a coroutine to its end.

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz {

// The scratch folder of this run; removed when the run ends. In memory where the system
// offers it: the profile, the preference file and the help topics are written with a flush to
// disk on every input, which a disk would make the slowest part of a run.
inline const QString &scratch() {
    static const QString path = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                : QDir::tempPath();
        auto *dir = new QTemporaryDir(base + QStringLiteral("/vu-fuzz-XXXXXX"));
        if (!dir->isValid()) {
            std::abort();
        }
        static std::unique_ptr<QTemporaryDir> keep(dir);
        return dir->path();
    }();
    return path;
}

// Makes the application object once. The user's own folders are never touched: every
// standard location points into the scratch folder.
inline void start(int *argc, char ***argv) {
    const QString root = scratch();
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "HOME"}) {
        const QString dir = root + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, dir.toLocal8Bit());
    }
    qunsetenv("APPDATA");
    // Requests go only to the loopback servers of the harnesses, never through a proxy.
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        qunsetenv(name);
    }
    qputenv("QT_LOGGING_RULES", "*=false");
    static int count = *argc;
    new QCoreApplication(count, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VuFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("vu-fuzz"));
}

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size) {
    return QString::fromUtf8(bytes(data, size));
}

// Runs a coroutine to its end on a nested event loop; what it throws is swallowed, as every
// decoder under test is one that must never throw to its callers anyway.
inline void run(QCoro::Task<> task) {
    auto guarded = [](QCoro::Task<> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
    };
    QCoro::waitFor(guarded(std::move(task)));
}

template <typename T> T run(QCoro::Task<T> task, T fallback = T()) {
    auto guarded = [](QCoro::Task<T> t, T otherwise) -> QCoro::Task<T> {
        try {
            co_return co_await std::move(t);
        } catch (...) {
            co_return otherwise;
        }
    };
    return QCoro::waitFor(guarded(std::move(task), std::move(fallback)));
}

} // namespace fuzz
