#include "kill_child.h"
#include "raw_value.h"
#include "store/preferences.h"
#include "wait.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Mirrors the writer: the value of round `round` of key `key`.
QString valueFor(int key, int round) {
    const QString unit = QStringLiteral("k%1r%2;").arg(key).arg(round);
    return unit.repeated(1 + (round * 37 + key * 11) % 400);
}
} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesRoundTripAndSurviveReopen() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"p.sqlite"_s);
        // Lists are written as JSON text by hand: quotes, backslashes and control characters.
        const QStringList tricky{
            u"1"_s, u""_s, u"x,y"_s, u"say \"hi\" \\ tab\t line\n"_s, QString(QChar(1)), u"हिंदी"_s};
        {
            Preferences prefs(path);
            await(prefs.setString(u"a"_s, u"हिंदी text"_s));
            await(prefs.setInt(u"n"_s, -42));
            await(prefs.setStringList(u"l"_s, tricky));
            await(prefs.setString(u"gone"_s, u"x"_s));
            await(prefs.remove(u"gone"_s));
            await(prefs.setString(u"a"_s, u"replaced"_s));
        }
        Preferences prefs(path);
        QCOMPARE(await(prefs.getString(u"a"_s)), u"replaced"_s);
        QCOMPARE(await(prefs.getInt(u"n"_s)), -42);
        QCOMPARE(await(prefs.getStringList(u"l"_s)), tricky);
        QVERIFY(!await(prefs.getString(u"gone"_s)).has_value());
        QVERIFY(!await(prefs.getString(u"never"_s)).has_value());
        QCOMPARE(await(prefs.keys()), QStringList({u"a"_s, u"l"_s, u"n"_s}));
        // Reading a key as the wrong kind is a failure, not a silent default.
        QVERIFY_THROWS_EXCEPTION(PreferenceError, await(prefs.getString(u"n"_s)));
    }

    void refusesNewerSchemaAndUnwritablePath() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"p.sqlite"_s);
        { Preferences prefs(path); }
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QVERIFY_THROWS_EXCEPTION(PreferenceError, Preferences{path});
        QVERIFY_THROWS_EXCEPTION(PreferenceError, Preferences{u"/proc/no/such/p.sqlite"_s});
    }

    // A file that is not a readable store is kept aside and a fresh store takes its place;
    // a file that is merely out of reach is left alone.
    void unreadableFileIsSetAside_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << u"text"_s;
        QTest::newRow("truncated") << u"truncate"_s;
        QTest::newRow("newer version") << u"newer"_s;
        QTest::newRow("current but no table") << u"no table"_s;
    }
    void unreadableFileIsSetAside() {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"p.sqlite"_s);
        {
            Preferences prefs(path);
            for (int i = 0; i < 200; ++i) {
                prefs.writeString(u"k%1"_s.arg(i), QString(2000, u'v'));
            }
        }
        QFile file(path);
        if (damage == u"text") {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("this is not a database, it is a note\n");
        } else if (damage == u"truncate") {
            QVERIFY(file.resize(file.size() / 3));
        } else {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, damage == u"newer" ? "PRAGMA user_version=99" : "DROP TABLE prefs", nullptr,
                         nullptr, nullptr);
            sqlite3_close(db);
        }
        file.close();
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        const auto prefs = Preferences::openOrRecover(path);
        QVERIFY(prefs->recovered());
        QVERIFY(prefs->allKeys().isEmpty());
        prefs->writeString(u"fresh"_s, u"yes"_s);
        QFile aside(prefs->setAside());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes); // kept as it was, for a look later
        QVERIFY(aside.fileName().contains(u"unreadable"));

        const auto again = Preferences::openOrRecover(path);
        QVERIFY(!again->recovered());
        QCOMPARE(again->readString(u"fresh"_s), u"yes"_s);
    }

    // A batch is one transaction: all of its changes, in order, or none.
    void batchCommitsTogether() {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(u"p.sqlite"_s));
        prefs.writeString(u"old"_s, u"x"_s);
        Preferences::Batch batch;
        batch.setString(u"a"_s, u"1"_s);
        batch.setStringList(u"l"_s, {u"1"_s, u"2"_s});
        batch.remove(u"old"_s);
        batch.setString(u"a"_s, u"2"_s);
        await(prefs.commit(std::move(batch)));
        QCOMPARE(prefs.allKeys(), QStringList({u"a"_s, u"l"_s}));
        QCOMPARE(prefs.readString(u"a"_s), u"2"_s);

        // A batch that fails part-way leaves nothing of itself behind.
        sqlite3 *db = nullptr;
        sqlite3_open(prefs.path().toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TRIGGER no_b BEFORE INSERT ON prefs WHEN new.key = 'b' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        Preferences::Batch failing;
        failing.remove(u"a"_s);
        failing.setString(u"b"_s, u"1"_s);
        QVERIFY_THROWS_EXCEPTION(PreferenceError, await(prefs.commit(std::move(failing))));
        QCOMPARE(prefs.readString(u"a"_s), u"2"_s);
        QVERIFY(!prefs.readString(u"b"_s).has_value());
    }

    // Each key has a largest size. A write beyond it is refused and the old value stays; a
    // stored value beyond it (left by an older build or a damaged disk) fails its read without
    // being brought into memory, while the other keys read as before.
    void valuesBeyondTheirKeysSize_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qsizetype>("largest"); // the largest size that is still stored
        QTest::newRow("language") << u"app_lang"_s << qsizetype(64);
        QTest::newRow("picture of 600 KiB in Base64")
            << u"lr.img.https://cdn.example/p.png"_s << qsizetype(1 << 20);
        QTest::newRow("queued lessons") << u"lr.pending"_s << qsizetype(256 * 1024);
        QTest::newRow("cached lesson") << u"lr.c.lesson.7"_s << qsizetype(8 << 20);
        QTest::newRow("a key no table names") << u"tool.note"_s << qsizetype(4 << 20);
    }
    void valuesBeyondTheirKeysSize() {
        QFETCH(QString, key);
        QFETCH(qsizetype, largest);
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(u"p.sqlite"_s));
        const bool list = key == u"lr.pending";
        // A list is stored as ["…"]: four bytes around its one text.
        const QString fits(list ? largest - 4 : largest, u'7');
        const QString over = fits + u'7';
        auto write = [&](const QString &value) {
            return list ? prefs.setStringList(key, {value}) : prefs.setString(key, value);
        };
        auto read = [&]() -> QString {
            return list ? await(prefs.getStringList(key)).value_or(QStringList()).value(0)
                        : await(prefs.getString(key)).value_or(QString());
        };
        await(write(fits));
        QCOMPARE(read(), fits);
        QVERIFY_THROWS_EXCEPTION(PreferenceError, await(write(over)));
        QCOMPARE(read(), fits);

        prefs.writeString(u"neighbour"_s, u"fine"_s);
        const QByteArray stored = list ? "[\"" + over.toUtf8() + "\"]" : over.toUtf8();
        storeRaw(prefs.path(), key, list ? 2 : 0, stored);
        sqlite3_int64 before = 0;
        sqlite3_int64 peak = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &peak, 1);
        QVERIFY_THROWS_EXCEPTION(PreferenceError, read());
        sqlite3_int64 after = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &after, &peak, 0);
        if (largest > 1 << 20) {
            QVERIFY2(peak - before < 256 * 1024, qPrintable(u"reading took %1 bytes"_s.arg(peak - before)));
        }
        QCOMPARE(prefs.readString(u"neighbour"_s), u"fine"_s);
        await(write(u"small again"_s)); // the key itself is not lost: the next write replaces it
        QCOMPARE(read(), u"small again"_s);
    }

    // A writer killed at any instant leaves each key old or new, never torn, and keeps
    // every write it had reported as done.
    void killedWriterLosesNothing() {
        const QString writer = qEnvironmentVariable("VU_PREFS_WRITER");
        QVERIFY2(!writer.isEmpty(), "VU_PREFS_WRITER is not set");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"p.sqlite"_s);
        auto *random = QRandomGenerator::global();
        static const QRegularExpression unit(u"^(k(\\d+)r(\\d+);)+$"_s);

        for (int run = 0; run < 40; ++run) {
            QProcess process;
            process.start(writer, {path});
            QVERIFY(process.waitForStarted());
            QTest::qWait(int(random->bounded(5, 120)));
            QVERIFY2(killChild(process), process.readAllStandardError().constData());
            QVERIFY(process.waitForFinished());

            QHash<int, int> reported; // key → last round the writer saw complete
            for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 2) {
                    reported[parts[0].toInt()] = parts[1].toInt();
                }
            }
            Preferences prefs(path);
            for (auto it = reported.begin(); it != reported.end(); ++it) {
                const QString key = u"key.%1"_s.arg(it.key());
                const QString value = it.key() % 3 == 2
                                          ? prefs.readStringList(key).value_or(QStringList()).value(0)
                                          : prefs.readString(key).value_or(QString());
                const auto match = unit.match(value);
                const int round = match.captured(3).toInt();
                QVERIFY2(match.hasMatch() && value == valueFor(it.key(), round),
                         qPrintable(u"torn value for %1 in run %2"_s.arg(key).arg(run)));
                // The last reported write, or the one in flight when the process died.
                QVERIFY2(round == it.value() || round == it.value() + 1,
                         qPrintable(u"%1 has round %2, reported %3"_s.arg(key).arg(round).arg(it.value())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
