// Showing a saved file in the file manager over the real session bus that the test script
// starts: a stand-in file manager registered on that bus receives the file's URI; with no file
// manager, or one that refuses, the folder goes to the URL launcher instead.

#include "platform/file_reveal.h"
#include "platform/freedesktop_file_reveal.h"
#include "platform/url_launcher.h"
#include "wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// The file manager's interface as desktops implement it; records what it is asked to show.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;
    QStringList startupIds;
    bool refuse = false;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId) {
        shown.append(uris);
        startupIds.append(startupId);
        if (refuse) {
            sendErrorReply(QDBusError::Failed, u"cannot show that"_s);
        }
    }
};

class RecordingLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> open(QUrl url) override {
        opened.append(url);
        co_return accept;
    }
    QList<QUrl> opened;
    bool accept = true;
};
} // namespace

class TestFileReveal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    RecordingLauncher m_launcher;

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("no session bus: run through scripts/test.sh");
        }
        // A name with a space and letters beyond ASCII, as worksheet files can have.
        m_file = m_dir.filePath(u"Worksheet 4 — परिचय.pdf"_s);
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    void init() {
        m_launcher.opened.clear();
        m_launcher.accept = true;
    }

    // The desktop's reveal asks the file manager on the bus, through the daemon, from another
    // connection, exactly as a file manager process would be asked.
    void fileManagerShowsTheFile_data() {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("shown") << false;
        QTest::newRow("refused: the folder instead") << true;
    }
    void fileManagerShowsTheFile() {
        QFETCH(bool, refuse);
        QDBusConnection fileManagerBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-file-manager"_s);
        QVERIFY(fileManagerBus.isConnected());
        const QString name = QString::fromLatin1(FreedesktopFileReveal::kService);
        if (!fileManagerBus.registerService(name)) {
            QDBusConnection::disconnectFromBus(u"fake-file-manager"_s);
            QSKIP("a file manager already owns its name on this bus");
        }
        FakeFileManager fake;
        fake.refuse = refuse;
        QVERIFY(fileManagerBus.registerObject(u"/org/freedesktop/FileManager1"_s, &fake,
                                              QDBusConnection::ExportAllSlots));

        const std::unique_ptr<FileReveal> desktop = makeDesktopFileReveal(&m_launcher);
        const bool shown = await(desktop->reveal(m_file));

        fileManagerBus.unregisterObject(u"/org/freedesktop/FileManager1"_s);
        fileManagerBus.unregisterService(name);
        QDBusConnection::disconnectFromBus(u"fake-file-manager"_s);

        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first().size(), 1);
        const QString uri = fake.shown.first().first();
        QVERIFY2(uri.startsWith(u"file:///"_s), qPrintable(uri));
        // Sent encoded, as a URI must be, and read back to the very file.
        QVERIFY2(!uri.contains(u' ') && uri.contains(u"%20"_s), qPrintable(uri));
        QCOMPARE(QUrl(uri).toLocalFile(), m_file);
        QCOMPARE(fake.startupIds, QStringList{QString()});
        QVERIFY(shown);
        if (refuse) {
            QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
        } else {
            QVERIFY(m_launcher.opened.isEmpty());
        }
    }

    // Nobody owns the name: the folder goes to the URL launcher, and its answer is the result.
    void noFileManager_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("the folder opens") << true;
        QTest::newRow("nothing opens it") << false;
    }
    void noFileManager() {
        QFETCH(bool, accept);
        QVERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.vu.test.NoFileManager"_s));
        m_launcher.accept = accept;
        FreedesktopFileReveal reveal(&m_launcher, u"org.vu.test.NoFileManager"_s);
        QCOMPARE(await(reveal.reveal(m_file)), accept);
        QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
    }
};

QTEST_GUILESS_MAIN(TestFileReveal)
#include "tst_file_reveal.moc"
