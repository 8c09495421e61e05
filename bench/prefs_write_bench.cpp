// What one 100 KB write costs as the preference store grows, against a store that keeps
// every key in one JSON file and rewrites it on each write, with a lone synced file as the floor.
#include "bench_stats.h"
#include "store/preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kValueSize = 100 * 1024;

QString filler(int seed) {
    QString value(kValueSize / 2, u'a'); // two bytes per char in UTF-16, ASCII in UTF-8
    for (qsizetype i = 0; i < value.size(); i += 97) {
        value[i] = QChar(char16_t(u'a' + (seed + i) % 26));
    }
    return value.repeated(2).left(kValueSize);
}

// The common design: every key in one JSON file, rewritten and synced on every write.
class JsonFileStore {
public:
    explicit JsonFileStore(QString path) : m_path(std::move(path)) {}
    void preload(const QString &key, const QString &value) { m_values.insert(key, value); }
    void set(const QString &key, const QString &value) {
        m_values.insert(key, value);
        QSaveFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
        file.commit(); // writes a temporary file, syncs it and renames it over the old one
    }

private:
    QString m_path;
    QJsonObject m_values;
};

double loneFileWriteMs(const QString &dir, const QByteArray &bytes, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const int fd =
            ::open(QFile::encodeName(dir + u"/lone.bin"_s).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
        ::fsync(fd);
        ::close(fd);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + u"/prefs-bench-XXXXXX"_s);
    const QString value = filler(7);
    const QList<int> sizesMb{0, 1, 50, 200};
    const int writes = 15;

    std::printf("100 KB write into a preference store (median of %d writes)\n", writes);
    std::printf("%10s %14s %14s %10s\n", "stored", "sqlite ms", "json file ms", "json/sqlite");
    double emptySqlite = 0;
    double sqliteAt200 = 0;
    double jsonAt200 = 0;
    for (int mb : sizesMb) {
        Preferences prefs(dir.filePath(u"p%1.sqlite"_s.arg(mb)));
        JsonFileStore json(dir.filePath(u"p%1.json"_s.arg(mb)));
        const int keys = mb * 1024 * 1024 / int(kValueSize);
        for (int k = 0; k < keys; ++k) {
            const QString fill = filler(k);
            prefs.writeString(u"fill.%1"_s.arg(k), fill);
            json.preload(u"fill.%1"_s.arg(k), fill);
        }
        json.set(u"bench.value"_s, value); // writes the filled file once
        std::vector<double> sqliteTimes;
        std::vector<double> jsonTimes;
        for (int i = 0; i < writes; ++i) {
            const QString v = filler(1000 + i);
            QElapsedTimer timer;
            timer.start();
            prefs.writeString(u"bench.value"_s, v);
            sqliteTimes.push_back(timer.nsecsElapsed() / 1e6);
            if (i < (mb >= 50 ? 5 : writes)) { // the baseline is slow on big stores
                timer.restart();
                json.set(u"bench.value"_s, v);
                jsonTimes.push_back(timer.nsecsElapsed() / 1e6);
            }
        }
        const double s = median(sqliteTimes);
        const double j = median(jsonTimes);
        if (mb == 0) {
            emptySqlite = s;
        }
        if (mb == 200) {
            sqliteAt200 = s;
            jsonAt200 = j;
        }
        std::printf("%7d MB %14.3f %14.3f %9.1fx\n", mb, s, j, j / s);
        std::fflush(stdout);
    }
    const double floor = loneFileWriteMs(dir.path(), value.toUtf8(), writes);
    std::printf("floor: writing and syncing a lone 100 KB file: %.3f ms\n", floor);
    std::printf("sqlite at 200 MB / sqlite empty: %.2fx (target <= 2x)\n", sqliteAt200 / emptySqlite);
    std::printf("json file / sqlite at 200 MB:    %.1fx (target >= 20x)\n", jsonAt200 / sqliteAt200);
    std::printf("sqlite at 200 MB / lone file:    %.2fx\n", sqliteAt200 / floor);
    return 0;
}
