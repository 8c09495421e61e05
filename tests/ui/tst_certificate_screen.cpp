// The certificate screen in the real app: opened from the course screen of the demo service
// (the sample learner's earned Vastu certificate, and a course still to finish), the card's
// texts, the link copied, opened and shared through the share sheet; against scripted servers
// an empty check link, and the offline face whose "Try again" asks the service again.

#include "clipboard_lock.h"
#include "demo_service.h"
#include "platform/clipboard.h"
#include "scripted_server.h"
#include "ui_fixture.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kVastu = u"Practical Vastu for Homes and Plots"_s;
const QString kSpokenEnglish = u"Spoken English for Everyday Confidence"_s;
const QString kVastuSerial = u"TAV-103-0C7B9CE4"_s;

int depth(UiApp &app) {
    return app.pageStack() ? app.pageStack()->property("depth").toInt() : 0;
}

QString text(UiApp &app, const QString &name) {
    return app.read(name, "text").toString();
}

// The certificate screen on top, settled on a face.
bool certificateShown(UiApp &app) {
    return QTest::qWaitFor(
        [&] {
            QObject *page = app.topPage();
            return page && page->objectName() == u"certificateScreen" && app.pageStill() &&
                   !app.find(u"certificateLoading"_s);
        },
        15000);
}

// From the catalogue to the course of that title, then its certificate button at the end.
bool openFromCourse(UiApp &app, const QString &title) {
    if (!app.clickCourseTile(title)) {
        return false;
    }
    if (!QTest::qWaitFor(
            [&] {
                return app.topPage() && app.topPage()->objectName() == u"courseScreen" && app.pageStill() &&
                       app.find(u"courseHeader"_s);
            },
            15000)) {
        return false;
    }
    QMetaObject::invokeMethod(app.find(u"courseList"_s), "positionViewAtEnd");
    if (!QTest::qWaitFor([&] { return app.find(u"certificateButton"_s) != nullptr; }, 5000)) {
        return false;
    }
    QTest::qWait(100);
    app.click(u"certificateButton"_s);
    return certificateShown(app);
}

// Pushes the certificate screen of `courseId` on the signed-in frame's stack.
bool pushCertificate(UiApp &app, int courseId) {
    if (!QTest::qWaitFor([&] { return app.find(u"coursesScreen"_s) && app.pageStill(); }, 15000)) {
        return false;
    }
    QQmlExpression push(
        qmlContext(app.pageStack()), app.pageStack(),
        u"push(Qt.resolvedUrl(\"qrc:/qt/qml/Vu/screens/CertificateScreen.qml\"), {courseId: %1})"_s.arg(
            courseId));
    push.evaluate();
    return certificateShown(app);
}

void serveCatalogue(ScriptedServer &server) {
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
}

QByteArray earned(const QString &verifyUrl) {
    return uR"({"earned":true,"certificate":{"name":"Asha Verma","course":"Shop marketing","store":"Tavrino",
        "serial":"TAV-5-1","verify_url":"%1","consultant":false,"tier_label":"Growth",
        "issued_at":"2024-03-31T20:00:00Z"}})"_s.arg(verifyUrl)
        .toUtf8();
}

// Presses a row of the open share sheet and waits until the sheet has gone.
void pressRow(UiApp &app, const QString &row) {
    QObject *sheet = app.window->findChild<QObject *>(u"shareSheet"_s);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    app.click(row);
    QTRY_VERIFY(!sheet->property("visible").toBool());
}
} // namespace

class TestCertificateScreen : public QObject {
    Q_OBJECT

    DemoService m_service;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
    }

    // The sample learner's Vastu certificate, from the course screen's button: the card, the
    // link copied and opened, the share sheet's WhatsApp and e-mail; back to the course, which
    // does not read its outline again.
    void earnedCertificate() {
        ClipboardLock clipboard;
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openFromCourse(app, kVastu));
        QObject *course = app.pageStack()->property("depth").toInt() == 3
                              ? app.window->findChild<QObject *>(u"courseScreen"_s)
                              : nullptr;
        QVERIFY(course);
        QObject *outline = course->property("_f").value<QObject *>();
        QCOMPARE(app.topPage()->property("courseId").toInt(), 103);

        QVERIFY(app.find(u"certificatePaper"_s));
        QCOMPARE(text(app, u"certificateName"_s), u"Asha Verma"_s);
        QCOMPARE(text(app, u"certificateCourse"_s), kVastu);
        QCOMPARE(text(app, u"certificateSerial"_s), kVastuSerial);
        QCOMPARE(text(app, u"certificateHeading"_s), u"CERTIFICATE OF COMPLETION"_s);
        QVERIFY2(text(app, u"certificateTier"_s).endsWith(u" · Consultant certificate"_s),
                 qPrintable(text(app, u"certificateTier"_s)));
        QVERIFY(!text(app, u"certificateIssued"_s).isEmpty());
        const QString link = m_service.base() + u"/verify/"_s + kVastuSerial;

        // The number from its copy menu: "Select all", then "Copy".
        setClipboardText(u"something else"_s);
        QQuickItem *serial = app.find(u"certificateSerial"_s);
        QObject *menu = app.window->findChild<QObject *>(u"serialMenu"_s);
        for (const QString &item : {u"selectAllSerialItem"_s, u"copySerialItem"_s}) {
            app.frame();
            QTest::mouseClick(app.window, Qt::RightButton, {},
                              serial->mapToScene({serial->width() - 20, serial->height() / 2}).toPoint());
            QTRY_VERIFY(menu->property("opened").toBool());
            QTRY_VERIFY(app.find(item) && app.find(item)->isEnabled());
            app.click(item);
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
        QCOMPARE(clipboardText(), kVastuSerial);

        setClipboardText(u"something else"_s);
        app.click(u"copyLinkButton"_s);
        QCOMPARE(clipboardText(), link);
        QTRY_COMPARE(app.snackText(), u"Link copied."_s);

        app.click(u"checkPageButton"_s);
        QTRY_COMPARE(app.launcher.opened, QStringList{link});

        const QString shared = u"I completed \""_s + kVastu + u"\" — "_s + text(app, u"certificateStore"_s) +
                               u".\nCertificate "_s + kVastuSerial + u"\nCheck it here: "_s + link;
        app.click(u"shareButton"_s);
        QTRY_COMPARE(text(app, u"shareSheetSubject"_s), shared);
        pressRow(app, u"shareWhatsAppRow"_s);
        QTRY_COMPARE(app.launcher.opened.size(), 2);
        const QUrl whatsApp(app.launcher.opened.last());
        QCOMPARE(whatsApp.toString(QUrl::RemoveQuery), u"https://wa.me/"_s);
        QVERIFY2(
            whatsApp.toString(QUrl::FullyEncoded).startsWith(u"https://wa.me/?text=I%20completed%20%22"_s),
            qPrintable(whatsApp.toString(QUrl::FullyEncoded)));
        QCOMPARE(QUrlQuery(whatsApp).queryItemValue(u"text"_s, QUrl::FullyDecoded), shared);

        app.click(u"shareButton"_s);
        pressRow(app, u"shareMailRow"_s);
        QTRY_COMPARE(app.launcher.opened.size(), 3);
        const QUrl mail(app.launcher.opened.last());
        QCOMPARE(mail.scheme(), u"mailto"_s);
        QCOMPARE(QUrlQuery(mail).queryItemValue(u"body"_s, QUrl::FullyDecoded), shared);

        // The text to the clipboard from the sheet.
        app.click(u"shareButton"_s);
        pressRow(app, u"shareCopyRow"_s);
        QCOMPARE(clipboardText(), shared);
        QTRY_COMPARE(app.snackText(), u"Copied."_s);

        app.click(u"backButton"_s);
        QTRY_COMPARE(depth(app), 2);
        QTRY_VERIFY(app.pageStill());
        QCOMPARE(course->property("_f").value<QObject *>(), outline);
    }

    // A course still to finish: the service's reason, and "Back to the course" pops.
    void notEarned() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QVERIFY(openFromCourse(app, kSpokenEnglish));
        QVERIFY(app.find(u"notEarnedState"_s));
        QCOMPARE(
            app.find(u"notEarnedState"_s)->findChild<QObject *>(u"emptyText"_s)->property("text").toString(),
            u"Not earned yet."_s);
        const QString reason = text(app, u"notEarnedReason"_s);
        QVERIFY2(reason.endsWith(u" to earn this certificate."_s), qPrintable(reason));
        QVERIFY(!app.find(u"certificatePaper"_s));
        app.click(u"backToCourseButton"_s);
        QTRY_COMPARE(depth(app), 2);
        QTRY_COMPARE(app.topPage()->objectName(), u"courseScreen"_s);
    }

    // A certificate without a check link: the link is empty, copying it copies the empty text,
    // opening it fails with the snack bar and goes to no application, and the shared text
    // ends after "Check it here: ". Escape leaves.
    void emptyCheckLink() {
        ClipboardLock clipboard;
        ScriptedServer server;
        serveCatalogue(server);
        server.reply("/api/v1/learning/certificate/5", 200, earned(QString()));
        UiApp app(server.base(), u"token"_s);
        QVERIFY(app.shown());
        QVERIFY(pushCertificate(app, 5));
        QCOMPARE(text(app, u"certificateIssued"_s), u"1 Apr 2024"_s);
        QCOMPARE(text(app, u"certificateTier"_s), u"Growth"_s);

        app.click(u"checkPageButton"_s);
        QTRY_COMPARE(app.snackText(), u"Could not open the link."_s);
        QVERIFY(app.launcher.opened.isEmpty());

        setClipboardText(u"something else"_s);
        app.click(u"copyLinkButton"_s);
        QCOMPARE(clipboardText(), QString());
        QTRY_COMPARE(app.snackText(), u"Link copied."_s);

        app.click(u"shareButton"_s);
        QTRY_VERIFY(text(app, u"shareSheetSubject"_s).endsWith(u"\nCheck it here: "_s));
        pressRow(app, u"shareBackRow"_s);
        QVERIFY(app.launcher.opened.isEmpty());

        QTest::mouseMove(app.window, QPoint(app.window->width() / 2, 28));
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(depth(app), 1);
    }

    // Offline with nothing saved: the store's offline text; "Try again" asks again (the same
    // text while the service is away), and once the service is back the card shows.
    void offlineThenTryAgain() {
        UiApp app(m_service.base(), kToken);
        QVERIFY(app.shown());
        QTRY_VERIFY_WITH_TIMEOUT(!shownItems(app.window->contentItem(), u"courseTile"_s).isEmpty(), 15000);
        m_service.stop();
        const auto restart = qScopeGuard([&] {
            if (!m_service.running()) {
                m_service.start();
            }
        });
        QVERIFY(pushCertificate(app, 103));
        QObject *page = app.topPage();
        const QString offline = u"You are offline and this has not been saved on this device yet."_s;
        QVERIFY(app.find(u"certificateError"_s));
        QCOMPARE(app.find(u"certificateError"_s)
                     ->findChild<QObject *>(u"emptyText"_s)
                     ->property("text")
                     .toString(),
                 offline);
        QVERIFY(app.find(u"offlineBanner"_s));

        QObject *first = page->property("_f").value<QObject *>();
        app.click(u"tryAgainButton"_s);
        QVERIFY(page->property("_f").value<QObject *>() != first);
        QVERIFY(certificateShown(app));
        QCOMPARE(app.find(u"certificateError"_s)
                     ->findChild<QObject *>(u"emptyText"_s)
                     ->property("text")
                     .toString(),
                 offline);

        QVERIFY(m_service.start());
        app.click(u"tryAgainButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"certificatePaper"_s), 15000);
        QCOMPARE(text(app, u"certificateSerial"_s), kVastuSerial);
    }
};

QTEST_MAIN(TestCertificateScreen)
#include "tst_certificate_screen.moc"
