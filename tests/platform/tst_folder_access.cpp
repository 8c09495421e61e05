// Whether a folder takes new files, found out by making one: a folder the user may write, one
// whose permission bits forbid it, a missing one, a file in a folder's place and no name at
// all; the probe never leaves a file behind.

#include "platform/folder_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFolderAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("writable") << u"writable"_s << true;
        QTest::newRow("read-only") << u"read-only"_s << false;
        QTest::newRow("missing") << u"missing"_s << false;
        QTest::newRow("a file in its place") << u"file"_s << false;
        // An empty name would otherwise stand for the current folder.
        QTest::newRow("no name") << u"empty"_s << false;
    }
    void answer() {
        QFETCH(QString, kind);
        QFETCH(bool, accepts);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QString folder = root.filePath(u"folder"_s);
        if (kind == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == u"empty") {
            folder.clear();
        } else if (kind != u"missing") {
            QVERIFY(QDir().mkdir(folder));
        }
        if (kind == u"read-only") {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            // Permission bits do not stop root (nor Windows, where they only set an attribute).
            QFile attempt(folder + u"/attempt"_s);
            if (attempt.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                attempt.remove();
                QSKIP("this user writes into a read-only folder");
            }
        }

        QCOMPARE(folderAcceptsNewFiles(folder), accepts);
        if (kind == u"writable" || kind == u"read-only") {
            const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            QCOMPARE(QDir(folder).entryList(all), QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(TestFolderAccess)
#include "tst_folder_access.moc"
