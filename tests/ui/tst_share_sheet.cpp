// The share sheet on its own over the app: a saved file shown in the file manager (through the
// run's FileReveal) or its path copied, a text copied, and "Back" doing nothing.

#include "clipboard_lock.h"
#include "platform/clipboard.h"
#include "platform/file_reveal.h"
#include "scripted_server.h"
#include "ui_fixture.h"

#include <QQmlComponent>
#include <QStandardPaths>

class TestShareSheet : public QObject {
    Q_OBJECT

    // The app on a service that is not there, and a share sheet over it.
    struct Scene {
        UiApp app{u"http://127.0.0.1:%1"_s.arg(closedPort())};
        QObject *sheet = nullptr;

        Scene() {
            QQmlComponent component(&app.engine);
            component.setData("import Vu\nShareSheet {}", QUrl(u"qrc:/test/Share.qml"_s));
            sheet = component.createWithInitialProperties(
                {{u"parent"_s, QVariant::fromValue(app.window->contentItem())}});
            if (sheet) {
                sheet->setParent(app.window);
            } else {
                qWarning() << component.errors();
            }
        }
        // Opens the sheet with `call` and presses the row of that name.
        void press(const char *call, QVariant a, QVariant b, const QString &row) {
            if (b.isValid()) {
                QMetaObject::invokeMethod(sheet, call, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
            } else {
                QMetaObject::invokeMethod(sheet, call, Q_ARG(QVariant, a));
            }
            QTRY_VERIFY(sheet->property("opened").toBool());
            app.click(row);
            QTRY_VERIFY(!sheet->property("visible").toBool());
        }
    };

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A file offers only its own rows; "Show in folder" hands the path on, and the snack bar
    // tells when nothing could show it.
    void file() {
        ClipboardLock clipboard;
        Scene scene;
        QVERIFY(scene.sheet);
        QVERIFY(scene.app.shown());
        const QString path = u"/tmp/Worksheet 4.pdf"_s;
        const QVariant pdf(u"application/pdf"_s);

        scene.app.reveal.revealed.clear();
        scene.press("shareFile", path, pdf, u"shareRevealRow"_s);
        QTRY_COMPARE(scene.app.reveal.revealed, QStringList{path});
        QTest::qWait(100);
        QCOMPARE(scene.app.snackText(), QString());
        QVERIFY(!scene.app.find(u"shareWhatsAppRow"_s));

        scene.app.reveal.accept = false;
        scene.press("shareFile", path, pdf, u"shareRevealRow"_s);
        QTRY_COMPARE(scene.app.snackText(), u"Could not open the folder."_s);
        scene.app.reveal.accept = true;

        scene.press("shareFile", path, pdf, u"shareCopyPathRow"_s);
        QCOMPARE(clipboardText(), path);
        QTRY_COMPARE(scene.app.snackText(), u"Copied."_s);

        scene.app.reveal.revealed.clear();
        scene.press("shareFile", path, pdf, u"shareBackRow"_s);
        QTest::qWait(100);
        QVERIFY(scene.app.reveal.revealed.isEmpty());
        QVERIFY(scene.app.launcher.opened.isEmpty());
    }

    // A text offers its rows, not the file's; "Copy" puts it on the clipboard.
    void text() {
        ClipboardLock clipboard;
        Scene scene;
        QVERIFY(scene.sheet);
        QVERIFY(scene.app.shown());
        const QString shared = u"I completed \"Vastu\" — Tavrino.\nCertificate A-1\nCheck it here: "_s;
        scene.press("shareText", shared, QVariant(), u"shareCopyRow"_s);
        QCOMPARE(clipboardText(), shared);
        QTRY_COMPARE(scene.app.snackText(), u"Copied."_s);
        QMetaObject::invokeMethod(scene.sheet, "shareText", Q_ARG(QVariant, shared));
        QTRY_VERIFY(scene.sheet->property("opened").toBool());
        QVERIFY(!scene.app.find(u"shareRevealRow"_s));
        QVERIFY(scene.app.find(u"shareWhatsAppRow"_s));
    }
};

QTEST_MAIN(TestShareSheet)
#include "tst_share_sheet.moc"
