// The worksheet screen in the real app, pushed on a page stack over the signed-in frame, against
// scripted servers, a closed port and the demo service: "Finish worksheet" follows the answers,
// the fields start from the stored answers, a number field that holds no number, finishing
// online and offline, leaving with unsaved changes (saved, or refused and kept), closing the
// window with unsaved changes (sent, or kept on the device and sent later), the PDF saved
// first, written to the documents folder under the lesson's title and shown in its folder, or
// shared when nothing opens it, the PDF offline, the keys, and the lesson's card that opens it.

#include "demo_service.h"
#include "platform/file_reveal.h"
#include "scripted_server.h"
#include "ui_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token
const QString kOffline = u"Saved on this device — it will be sent when you are back online."_s;
const QByteArray kSavePath = "/api/v1/learning/lesson/7/worksheet";
const QByteArray kPdfPath = "/api/v1/learning/lesson/7/worksheet.pdf";

// A page stack over the app: a stand-in for the lesson screen, open() to push the worksheet
// screen, and the number of times a worksheet page said it was closed.
const char *kStack = R"(
import QtQuick
import QtQuick.Controls
StackView {
    objectName: "stack"
    property int closedCount: 0
    initialItem: Item {}
    function open(props) {
        const page = push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/WorksheetScreen.qml"), props)
        page.closed.connect(() => closedCount++)
    }
    function openLesson(ids) {
        push(Qt.resolvedUrl("qrc:/qt/qml/Vu/screens/LessonScreen.qml"), { courseId: 101, lessonIds: ids, index: 0 })
    }
})";

// A worksheet with a question of every type.
Worksheet everyType(const QString &num = u"7"_s) {
    QJsonObject sheet = QJsonDocument::fromJson(R"({"aim":"Plan a short work call.","questions":[
        {"i":0,"q":"Your name","type":"text"},
        {"i":1,"q":"Calls a day","type":"number"},
        {"i":2,"q":"Describe a call","type":"long"},
        {"i":3,"q":"How confident are you?","type":"scale","low":"Not at all","high":"Very"},
        {"i":4,"q":"Best time to call","type":"choice","opts":["Morning","Noon","Evening"]},
        {"i":5,"q":"Tools you use","type":"check","opts":["Phone","Email","Chat","Video"]},
        {"i":6,"q":"Three greetings","type":"list","n":3}]})")
                            .object();
    sheet.insert(u"num"_s, num);
    return fromJson<Worksheet>(sheet);
}

// The service's learner record, and a save that it takes.
void serve(ScriptedServer &server) {
    server.reply("/api/v1/learning/me", 200,
                 R"({"customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})");
    server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
    server.reply(kSavePath, 200, R"({"ok":true})");
}

QString closedBase() {
    return u"http://127.0.0.1:%1"_s.arg(closedPort());
}

// The app signed in, with a page stack on top of it.
struct WorksheetApp : UiApp {
    explicit WorksheetApp(const QString &base) : UiApp(base, kToken) {
        QQmlComponent component(&engine);
        component.setData(kStack, QUrl(u"qrc:/test/Stack.qml"_s));
        stack = qobject_cast<QQuickItem *>(component.create());
        if (!stack) {
            qWarning() << component.errors();
            return;
        }
        stack->setParent(window);
        stack->setParentItem(window->contentItem());
        stack->setZ(1000);
    }
    // Shown and active (shortcuts go to the active window), with the store restored.
    bool ready() {
        if (!stack || !shown()) {
            return false;
        }
        stack->setSize(window->contentItem()->size());
        window->requestActivate();
        return QTest::qWaitForWindowActive(window) &&
               QTest::qWaitFor([this] { return learning->ready(); }, 5000);
    }
    bool open(const Worksheet &worksheet, const QVariantMap &answers = {}, bool done = false) {
        const QVariantMap props{{u"lessonId"_s, 7},
                                {u"title"_s, u"Phone calls at work"_s},
                                {u"worksheet"_s, QVariant::fromValue(worksheet)},
                                {u"answers"_s, answers},
                                {u"done"_s, done}};
        QMetaObject::invokeMethod(stack, "open", Q_ARG(QVariant, props));
        return settled() && screen()->objectName() == u"worksheetScreen"_s;
    }
    bool settled() {
        return QTest::qWaitFor([this] { return screen() && !stack->property("busy").toBool(); }, 10000) &&
               frame();
    }
    QQuickItem *screen() const { return stack->property("currentItem").value<QQuickItem *>(); }
    QObject *rules() const { return screen()->property("rules").value<QObject *>(); }
    QJsonObject answers() const { return rules()->property("answers").toJsonObject(); }
    int depth() const { return stack->property("depth").toInt(); }

    QList<QQuickItem *> items(const QString &name) const { return shownItems(screen(), name); }
    QQuickItem *item(const QString &name, int at = 0) const { return items(name).value(at); }
    bool enabled(const QString &name) const {
        QQuickItem *i = item(name);
        return i && i->isEnabled();
    }
    void press(const QString &name, int at = 0) { click(item(name, at)); }
    // A property of the visible item of that name; "<none>" when there is none, so that a
    // missing item fails the comparison instead of the test.
    QVariant read(const QString &name, const char *property, int at = 0) const {
        QQuickItem *i = item(name, at);
        return i ? i->property(property) : QVariant(u"<none: %1>"_s.arg(name));
    }
    QString text(const QString &name, int at = 0) const { return read(name, "text", at).toString(); }
    bool checked(const QString &name, int at) const { return read(name, "checked", at).toBool(); }
    void typeInto(QQuickItem *field, const QString &text) {
        QVERIFY(field);
        field->forceActiveFocus();
        for (QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }
    void keys(QKeyCombination combination) {
        QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
    }
    // The snack bar's text while it is open.
    QString snack() const {
        QObject *bar = window->findChild<QObject *>(u"worksheetSnackBar"_s);
        return bar && bar->property("opened").toBool() ? bar->property("text").toString() : QString();
    }

    QQuickItem *stack = nullptr;
};

// The bodies of the requests made to `path`.
QList<QJsonObject> bodies(const ScriptedServer &server, const QByteArray &path) {
    QList<QJsonObject> found;
    for (const ScriptedServer::Request &r : server.requests()) {
        if (r.path == path) {
            found << QJsonDocument::fromJson(r.body).object();
        }
    }
    return found;
}
} // namespace

class TestWorksheetScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Nothing answered: "Finish worksheet" is off; one character turns it on, deleting it turns
    // it off again; so does a scale chip tapped twice.
    void finishFollowsTheAnswers() {
        ScriptedServer server;
        serve(server);
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        QVERIFY(!app.enabled(u"finishButton"_s));
        QVERIFY(app.enabled(u"saveDraftButton"_s));
        QVERIFY(!app.item(u"finishedChip"_s));
        QCOMPARE(app.items(u"question"_s).size(), 7);
        QCOMPARE(app.text(u"questionHeading"_s, 3), u"4. How confident are you?"_s);

        app.typeInto(app.item(u"textAnswer"_s), u"A"_s);
        QVERIFY(app.enabled(u"finishButton"_s));
        QCOMPARE(app.answers(), QJsonObject({{u"0"_s, u"A"_s}}));
        app.key(Qt::Key_Backspace);
        QVERIFY(!app.enabled(u"finishButton"_s));
        QVERIFY(app.answers().isEmpty());

        app.press(u"scaleChip"_s, 2);
        QVERIFY(app.enabled(u"finishButton"_s));
        QVERIFY(app.checked(u"scaleChip"_s, 2));
        app.press(u"scaleChip"_s, 2);
        QVERIFY(!app.checked(u"scaleChip"_s, 2));
        QVERIFY(!app.enabled(u"finishButton"_s));
    }

    // The fields start from the stored answers; a number that does not read stays in its field
    // with no answer; the third entry of a list stored with two takes three texts; check chips
    // ticked 3, 0, 2 store 0, 2, 3. The given map is the card's: a copy changes, not it.
    void fieldsStartFromTheAnswers() {
        ScriptedServer server;
        serve(server);
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        const QVariantMap given{{u"1"_s, 2.5}, {u"4"_s, 1}, {u"6"_s, QVariantList{u"Hi"_s, u"Hello"_s}}};
        QVERIFY(app.open(everyType(), given));
        QCOMPARE(app.text(u"numberAnswer"_s), u"2.5"_s);
        QVERIFY(app.checked(u"choiceChip"_s, 1));
        QCOMPARE(app.items(u"listEntry"_s).size(), 3);
        QCOMPARE(app.text(u"listEntry"_s, 1), u"Hello"_s);
        QCOMPARE(app.text(u"listEntry"_s, 2), u""_s);
        QVERIFY(app.enabled(u"finishButton"_s));

        app.typeInto(app.item(u"listEntry"_s, 2), u"Namaste"_s);
        QCOMPARE(app.answers().value(u"6"_s).toArray(), QJsonArray({u"Hi"_s, u"Hello"_s, u"Namaste"_s}));
        QQuickItem *number = app.item(u"numberAnswer"_s);
        number->setProperty("text", QString());
        app.typeInto(number, u"1,250.5"_s);
        QCOMPARE(app.answers().value(u"1"_s).toDouble(), 1250.5);
        number->setProperty("text", QString());
        app.typeInto(number, u"abc"_s);
        QVERIFY(!app.answers().contains(u"1"_s));
        QCOMPARE(number->property("text").toString(), u"abc"_s);
        for (int option : {3, 0, 2}) {
            app.press(u"checkChip"_s, option);
        }
        QCOMPARE(app.answers().value(u"5"_s).toArray(), QJsonArray({0, 2, 3}));
        QVERIFY(app.checked(u"checkChip"_s, 3));
        QVERIFY(!app.checked(u"checkChip"_s, 1));
        QCOMPARE(given.value(u"6"_s).toList().size(), 2);
    }

    // "abc35" in a number field: the field keeps it and says, under it, that it wants a number;
    // Save draft, Finish, Ctrl+S and the PDF are off, though another answer is there. Back
    // saves the draft with the text as typed; reopened, the draft shows it with the same line.
    // Mended, the number is what is finished.
    void wrongNumberHoldsTheSaves() {
        ScriptedServer server;
        serve(server);
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        app.typeInto(app.item(u"textAnswer"_s), u"Asha"_s);
        QVERIFY(!app.item(u"numberError"_s));
        app.typeInto(app.item(u"numberAnswer"_s), u"abc35"_s);
        QCOMPARE(app.text(u"numberAnswer"_s), u"abc35"_s);
        QVERIFY(app.item(u"numberError"_s));
        QCOMPARE(app.text(u"numberError"_s), u"Write a number here, like 12 or 2.5 — or clear the field."_s);
        QVERIFY(!app.enabled(u"finishButton"_s));
        QVERIFY(!app.enabled(u"saveDraftButton"_s));
        QVERIFY(!app.find(u"pdfButton"_s)->isEnabled());
        app.keys(Qt::ControlModifier | Qt::Key_S);
        QTest::qWait(200);
        QVERIFY(bodies(server, kSavePath).isEmpty());

        app.press(u"backButton"_s);
        QTRY_COMPARE(app.depth(), 1);
        const QList<QJsonObject> sent = bodies(server, kSavePath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject draft{{u"0"_s, u"Asha"_s}, {u"1"_s, u"abc35"_s}};
        QCOMPARE(sent.first().value(u"answers"_s).toObject(), draft);
        QCOMPARE(sent.first().value(u"done"_s), QJsonValue(false));

        QVERIFY(app.open(everyType(), draft.toVariantMap()));
        QCOMPARE(app.text(u"numberAnswer"_s), u"abc35"_s);
        QVERIFY(app.item(u"numberError"_s));
        QVERIFY(!app.enabled(u"finishButton"_s));
        QQuickItem *number = app.item(u"numberAnswer"_s);
        number->setProperty("text", QString());
        app.typeInto(number, u"35"_s);
        QTRY_VERIFY(!app.item(u"numberError"_s));
        QVERIFY(app.enabled(u"finishButton"_s));
        app.press(u"finishButton"_s);
        QTRY_COMPARE(app.snack(), u"Worksheet finished"_s);
        QCOMPARE(bodies(server, kSavePath).last().value(u"answers"_s).toObject(),
                 QJsonObject({{u"0"_s, u"Asha"_s}, {u"1"_s, 35}}));
    }

    // Closing the window saves all open work, as the window's close does: the typed answer
    // reaches the demo service. With the service gone it is kept on the device and the next
    // sync sends it.
    void closingTheWindowSavesADraft() {
        QTemporaryDir state;
        DemoService service;
        service.setStateFile(state.filePath(u"demo-state.json"_s));
        QVERIFY(service.start());
        WorksheetApp app(service.base());
        QVERIFY(app.ready());
        const auto served = [&app]() -> QJsonObject {
            const Lesson lesson = await(app.learning->library().lesson(1004, 101));
            return lesson.worksheetAnswers();
        };
        QMetaObject::invokeMethod(app.stack, "openLesson", Q_ARG(QVariant, QVariantList{1004}));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(u"worksheetButton"_s), 10000);
        // By the keyboard: the card sits below the lesson's text.
        app.item(u"worksheetButton"_s)->forceActiveFocus(Qt::TabFocusReason);
        app.key(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(app.depth(), 3, 10000);
        QVERIFY(app.settled());
        QCOMPARE(app.screen()->objectName(), u"worksheetScreen"_s);
        app.press(u"scaleChip"_s, 0);
        QVERIFY(app.rules()->property("unsaved").toBool());
        const QJsonObject typed = app.answers();
        QVERIFY(served() != typed);
        await(app.state->openWork()->saveAll());
        QCOMPARE(served(), typed);
        QVERIFY(app.learning->outbox().wsPending().isEmpty());
        QVERIFY(!app.rules()->property("unsaved").toBool());

        service.stop();
        app.press(u"scaleChip"_s, 4);
        QVERIFY(app.rules()->property("unsaved").toBool());
        const QJsonObject offline = app.answers();
        QElapsedTimer clock;
        clock.start();
        await(app.state->openWork()->saveAll());
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(app.learning->outbox().wsPending().value(1004).value(u"answers"_s).toObject(), offline);
        QVERIFY(app.prefs->readString(u"lr.ws.pending"_s).value_or(QString()).contains(u"1004"_s));

        QVERIFY(service.start());
        await(app.learning->outbox().syncPending());
        QVERIFY(app.learning->outbox().wsPending().isEmpty());
        QCOMPARE(served(), offline);
    }

    // Tab goes from field to field and on to the chips, Space toggles a chip, Ctrl+S saves a
    // draft.
    void keyboard() {
        ScriptedServer server;
        serve(server);
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        app.typeInto(app.item(u"textAnswer"_s), u"Asha"_s);
        app.key(Qt::Key_Tab);
        QVERIFY(app.item(u"numberAnswer"_s)->hasActiveFocus());
        app.key(Qt::Key_Tab);
        QVERIFY(app.item(u"longAnswer"_s)->isAncestorOf(app.window->activeFocusItem()));
        app.key(Qt::Key_Tab);
        QCOMPARE(app.window->activeFocusItem(), app.item(u"scaleChip"_s, 0));
        app.key(Qt::Key_Space);
        QCOMPARE(app.answers().value(u"3"_s).toInt(), 1);
        app.keys(Qt::ControlModifier | Qt::Key_S);
        QTRY_COMPARE(app.snack(), u"Worksheet saved"_s);
        const QList<QJsonObject> sent = bodies(server, kSavePath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(u"answers"_s).toObject(),
                 QJsonObject({{u"0"_s, u"Asha"_s}, {u"3"_s, 1}}));
        QCOMPARE(sent.first().value(u"done"_s), QJsonValue(false));
    }

    // Finishing online: "Worksheet finished", the chip, done sent. Offline: the on-device snack
    // bar, the chip as well, and the answers queued.
    void finishOnlineAndOffline() {
        ScriptedServer server;
        serve(server);
        {
            WorksheetApp app(server.base());
            QVERIFY(app.ready());
            QVERIFY(app.open(everyType()));
            app.press(u"choiceChip"_s, 2);
            app.press(u"finishButton"_s);
            QTRY_COMPARE(app.snack(), u"Worksheet finished"_s);
            QVERIFY(app.item(u"finishedChip"_s));
            QCOMPARE(app.text(u"finishedChip"_s), u"Finished"_s);
            QCOMPARE(bodies(server, kSavePath).value(0).value(u"done"_s), QJsonValue(true));
            // Nothing left unsaved: Back closes at once.
            app.press(u"backButton"_s);
            QTRY_COMPARE(app.depth(), 1);
            QCOMPARE(bodies(server, kSavePath).size(), 1);
        }
        WorksheetApp app(closedBase());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        app.press(u"choiceChip"_s, 0);
        app.press(u"finishButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(app.snack(), kOffline, 10000);
        QVERIFY(app.item(u"finishedChip"_s));
        QVERIFY(app.learning->outbox().wsPending().contains(7));
        QCOMPARE(app.learning->outbox().wsPending().value(7).value(u"done"_s), QJsonValue(true));
    }

    // Back with unsaved changes saves a draft (done false, even for a worksheet finished before)
    // and then closes; the page says it was closed.
    void backSavesADraftThenCloses() {
        ScriptedServer server;
        serve(server);
        server.delay(kSavePath, 200);
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType(), {{u"0"_s, u"Asha"_s}}, true));
        QVERIFY(app.item(u"finishedChip"_s));
        app.typeInto(app.item(u"textAnswer"_s), u"!"_s);
        app.press(u"backButton"_s);
        QCOMPARE(app.depth(), 2); // not before the save has answered
        QTRY_COMPARE(app.depth(), 1);
        QTRY_COMPARE(app.stack->property("closedCount").toInt(), 1);
        const QList<QJsonObject> sent = bodies(server, kSavePath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(u"done"_s), QJsonValue(false));
        QCOMPARE(sent.first().value(u"answers"_s).toObject().value(u"0"_s).toString(), u"Asha!"_s);
    }

    // A draft refused on leaving keeps the screen and the answers, with the service's message;
    // a second Back leaves them behind.
    void refusedSaveOnLeavingStays() {
        ScriptedServer server;
        serve(server);
        server.reply(kSavePath, 403, R"({"error":"This lesson is locked."})");
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        app.typeInto(app.item(u"textAnswer"_s), u"Asha"_s);
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.snack(), u"This lesson is locked."_s);
        QTRY_VERIFY(app.enabled(u"saveDraftButton"_s));
        QCOMPARE(app.depth(), 2);
        QCOMPARE(app.text(u"textAnswer"_s), u"Asha"_s);
        QVERIFY(app.rules()->property("unsaved").toBool());
        app.key(Qt::Key_Escape);
        QTRY_COMPARE(app.depth(), 1);
        QCOMPARE(bodies(server, kSavePath).size(), 1);
    }

    // Download PDF with unsaved changes saves them first with the current done state, then
    // writes "<lesson title>.pdf" into the documents folder beside an earlier file of that name
    // (never over it); when nothing opens it, the share sheet offers it.
    void pdfSavesFirstThenWritesAndShares() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY2(documents.startsWith(home.path()), qPrintable(documents));
        QDir().mkpath(documents);
        QFile earlier(QDir(documents).filePath(u"Phone calls at work.pdf"_s));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("old");
        earlier.close();

        ScriptedServer server;
        serve(server);
        const QByteArray pdf = "%PDF-1.4\n% the worksheet\n%%EOF\n";
        server.reply(kPdfPath, ScriptedServer::Reply{200, pdf, "application/pdf"});
        WorksheetApp app(server.base());
        app.launcher.accept = false;
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType(u"../7"_s), {}, true));
        app.press(u"scaleChip"_s, 4);
        app.click(app.find(u"pdfButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!app.launcher.opened.isEmpty(), 10000);
        const QString path = QDir(documents).filePath(u"Phone calls at work (2).pdf"_s);
        QCOMPARE(app.launcher.opened, QStringList{QUrl::fromLocalFile(path).toString()});
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), pdf);
        QCOMPARE(QDir(documents).entryList(QDir::Files),
                 QStringList({u"Phone calls at work (2).pdf"_s, u"Phone calls at work.pdf"_s}));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("old"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());

        QList<QByteArray> order;
        for (const ScriptedServer::Request &r : server.requests()) {
            if (r.path.startsWith("/api/v1/learning/lesson/7")) {
                order << r.path;
            }
        }
        QCOMPARE(order, QList<QByteArray>({kSavePath, kPdfPath + "?lang=en"}));
        QCOMPARE(bodies(server, kSavePath).first().value(u"done"_s), QJsonValue(true));
        // The save before the PDF is not the learner's: the changes still count as unsaved.
        QVERIFY(app.rules()->property("unsaved").toBool());

        QObject *sheet = app.window->findChild<QObject *>(u"shareSheet"_s);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("path").toString(), path);
        QCOMPARE(sheet->property("mimeType").toString(), u"application/pdf"_s);
        QTRY_VERIFY(app.enabled(u"saveDraftButton"_s));
    }

    // An opened PDF says where it went, and "Show in folder" shows it there.
    void pdfSaysWhereItWent() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        ScriptedServer server;
        serve(server);
        server.reply(kPdfPath, ScriptedServer::Reply{200, "%PDF-1.4\n%%EOF\n", "application/pdf"});
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        app.click(app.find(u"pdfButton"_s));
        const QString path = QDir(documents).filePath(u"Phone calls at work.pdf"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            app.snack(), u"Saved as Phone calls at work.pdf in "_s + QDir::toNativeSeparators(documents),
            10000);
        QCOMPARE(app.launcher.opened, QStringList{QUrl::fromLocalFile(path).toString()});
        QQuickItem *action = nullptr;
        for (QQuickItem *candidate : app.window->findChildren<QQuickItem *>(u"snackBarAction"_s)) {
            action = candidate->isVisible() ? candidate : action;
        }
        QVERIFY(action);
        QCOMPARE(action->property("text").toString(), u"Show in folder"_s);
        app.click(action);
        QTRY_COMPARE(app.reveal.revealed, QStringList{path});
    }

    // Without a connection the PDF cannot be made; a refusal says why in the service's words.
    void pdfOfflineOrRefused() {
        {
            WorksheetApp app(closedBase());
            QVERIFY(app.ready());
            QVERIFY(app.open(everyType()));
            app.click(app.find(u"pdfButton"_s));
            QTRY_COMPARE_WITH_TIMEOUT(app.snack(),
                                      u"The PDF needs the internet. Try again when you are online."_s, 10000);
            QTRY_VERIFY(app.find(u"pdfButton"_s)->isEnabled());
            QVERIFY(app.launcher.opened.isEmpty());
        }
        ScriptedServer server;
        serve(server);
        server.reply(kPdfPath, 404, R"({"error":"This lesson has no worksheet."})");
        WorksheetApp app(server.base());
        QVERIFY(app.ready());
        QVERIFY(app.open(everyType()));
        app.click(app.find(u"pdfButton"_s));
        QTRY_COMPARE(app.snack(), u"This lesson has no worksheet."_s);
        QVERIFY(bodies(server, kSavePath).isEmpty()); // nothing unsaved, nothing saved first
    }

    // From the lesson's card on the demo service: the draft opens with its answers, finishing
    // it and going back reloads the lesson, whose card then says it is finished.
    void lessonCardOpensAndReloads() {
        DemoService service;
        QVERIFY(service.start());
        WorksheetApp app(service.base());
        QVERIFY(app.ready());
        QMetaObject::invokeMethod(app.stack, "openLesson", Q_ARG(QVariant, QVariantList{1004}));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(u"worksheetButton"_s), 10000);
        QCOMPARE(app.text(u"worksheetButton"_s), u"Continue worksheet"_s);
        // By the keyboard: the card sits below the lesson's text.
        app.item(u"worksheetButton"_s)->forceActiveFocus(Qt::TabFocusReason);
        app.key(Qt::Key_Space);
        QTRY_COMPARE(app.depth(), 3);
        QVERIFY(app.settled());
        QCOMPARE(app.screen()->objectName(), u"worksheetScreen"_s);
        QCOMPARE(app.text(u"worksheetTitle"_s), u"Introducing yourself without sounding rehearsed"_s);
        QVERIFY(app.checked(u"scaleChip"_s, 3));
        app.press(u"finishButton"_s);
        QTRY_COMPARE(app.snack(), u"Worksheet finished"_s);
        app.press(u"backButton"_s);
        QTRY_COMPARE(app.depth(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(app.text(u"worksheetButton"_s), u"Open worksheet"_s, 10000);
        QVERIFY(app.text(u"worksheetHeading"_s).endsWith(u"Finished"_s));
    }
};

QTEST_MAIN(TestWorksheetScreen)
#include "tst_worksheet_screen.moc"
