// One running copy per account, with real processes: a second start hands over to the first
// and ends; a copy that was killed leaves nothing that stops the next start; and the app
// itself, started twice on the same data folder, keeps one process.

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Starts the holder on `folder` and waits for its first line.
QString startHolder(QProcess &process, const QString &folder) {
    process.start(qEnvironmentVariable("VU_INSTANCE_HOLDER"), {folder});
    if (!process.waitForReadyRead(10000)) {
        return QString();
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOver() {
        QTemporaryDir folder;
        QProcess first;
        QCOMPARE(startHolder(first, folder.path()), u"lead"_s);

        QProcess second;
        QCOMPARE(startHolder(second, folder.path()), u"handed over"_s);
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(QString::fromUtf8(first.readLine()).trimmed(), u"raised"_s);

        // Another account's folder has its own copy.
        QTemporaryDir other;
        QProcess elsewhere;
        QCOMPARE(startHolder(elsewhere, other.path()), u"lead"_s);
        elsewhere.kill();
        elsewhere.waitForFinished();

        // Killed, the first copy leaves its lock and its socket behind: the next start leads.
        first.kill();
        QVERIFY(first.waitForFinished());
        QProcess third;
        QCOMPARE(startHolder(third, folder.path()), u"lead"_s);
        third.kill();
        third.waitForFinished();
    }

    // The app on the same data folder twice: the second ends at once, the first runs on.
    void appStartsOnce() {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QString lock = home.filePath(u"data/Vesk/Vu Viduraze/running.lock"_s);
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(qEnvironmentVariable("VU_APP"), {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 15000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(qEnvironmentVariable("VU_APP"), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
