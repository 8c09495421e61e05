// The interface as a screen reader reads it: the AT-SPI tree of the sign-in screen and of the
// signed-in frame, read by a separate AT-SPI client (pyatspi) over the session's
// accessibility bus. Every interactive element has a role, a name and an action, and an
// action run through AT-SPI reaches the control.

#include "clipboard_lock.h"
#include "demo_service.h"
#include "platform/clipboard.h"
#include "ui_fixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

namespace {
struct Element {
    QString role;
    QString name;
    QString description;
    QString parent;
    QStringList actions;
    bool focusable = false;
};

// Runs the AT-SPI client while this process keeps answering it.
QList<QJsonObject> atspi(const QStringList &arguments) {
    QProcess client;
    // An event loop that wakes on every request, so each of the client's many calls is
    // answered at once (a polling wait would add its sleep to every one).
    QEventLoop loop;
    QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&client, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    client.start(u"/usr/bin/python3"_s, QStringList{QFINDTESTDATA("atspi_tree.py")} + arguments);
    loop.exec();
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
    }
    QList<QJsonObject> lines;
    for (const QByteArray &line : client.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << QJsonDocument::fromJson(line).object();
        }
    }
    if (lines.isEmpty()) {
        qWarning("%s", client.readAllStandardError().constData());
    }
    return lines;
}

QList<Element> tree() {
    QList<Element> elements;
    for (const QJsonObject &o : atspi({QString::number(QCoreApplication::applicationPid())})) {
        Element e{o.value(u"role").toString(),
                  o.value(u"name").toString(),
                  o.value(u"description").toString(),
                  o.value(u"parent").toString(),
                  {},
                  o.value(u"focusable").toBool()};
        for (const QJsonValue &a : o.value(u"actions").toArray()) {
            e.actions << a.toString();
        }
        if (o.contains(u"error")) {
            qWarning("%s", qPrintable(o.value(u"error").toString()));
        }
        elements << e;
    }
    return elements;
}

bool interactive(const Element &e) {
    // A row of a list that opens or folds something is a list item with a press action.
    static const QStringList roles{u"push button"_s, u"toggle button"_s, u"text"_s,        u"password text"_s,
                                   u"entry"_s,       u"check box"_s,     u"menu item"_s,   u"radio button"_s,
                                   u"combo box"_s,   u"button"_s,        u"menu button"_s, u"list item"_s};
    return roles.contains(e.role) || e.role.contains(u"button"_s);
}

// Every interactive element has a name and an action that presses, toggles or focuses it;
// every element named in `expected` is among them. With `headings`, every heading has a name
// and those named are among the headings.
void checkTree(const QStringList &expected, const std::optional<QStringList> &headings = std::nullopt) {
    const QList<Element> elements = tree();
    QVERIFY2(!elements.isEmpty(), "the accessibility tree could not be read");
    if (qEnvironmentVariableIsSet("VU_DUMP_TREE")) {
        for (const Element &e : elements) {
            qInfo("%s | %s | %s | %s | %d", qPrintable(e.role), qPrintable(e.name), qPrintable(e.description),
                  qPrintable(e.actions.join(u',')), e.focusable);
        }
    }
    QStringList names;
    for (const Element &e : elements) {
        if (!interactive(e)) {
            continue;
        }
        // The bus gives a hidden password field no name (Qt 6.4 withholds it); the field sits
        // in a group of its name, which screen readers announce on entering it.
        const QString label = e.role == u"password text"_s && e.name.isEmpty() ? e.parent : e.name;
        names << label;
        QVERIFY2(!label.trimmed().isEmpty(), qPrintable(u"a "_s + e.role + u" without a name"_s));
        QVERIFY2(!e.actions.isEmpty(), qPrintable(label + u" has no action"_s));
        const bool pressable = e.role.contains(u"text"_s) || e.role == u"entry"_s
                                   ? e.actions.contains(u"SetFocus"_s, Qt::CaseInsensitive)
                                   : e.actions.contains(u"Press"_s, Qt::CaseInsensitive) ||
                                         e.actions.contains(u"Toggle"_s, Qt::CaseInsensitive);
        QVERIFY2(pressable, qPrintable(label + u": "_s + e.actions.join(u", ")));
    }
    for (const QString &name : expected) {
        QVERIFY2(names.contains(name), qPrintable(name + u" not in: "_s + names.join(u" | ")));
    }
    if (headings) {
        QStringList read;
        for (const Element &e : elements) {
            if (e.role == u"heading"_s) {
                QVERIFY2(!e.name.trimmed().isEmpty(), "a heading without a name");
                read << e.name;
            }
        }
        for (const QString &name : *headings) {
            QVERIFY2(read.contains(name),
                     qPrintable(name + u" not among the headings: "_s + read.join(u" | ")));
        }
    }
}

// Runs the first action of the showing element of that name, as a screen reader's press.
bool press(const QString &name) {
    const QJsonObject pressed =
        atspi({QString::number(QCoreApplication::applicationPid()), u"--press"_s, name}).value(0);
    return pressed.value(u"pressed"_s).toString() == name;
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    DemoService m_service;

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("needs a D-Bus session (the test script runs the suite under dbus-run-session)");
        }
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
    }

    void signInScreenAndSignedInFrame() {
        UiApp app(m_service.base());
        QVERIFY(app.shown());
        QTRY_VERIFY(app.find(u"loginField"_s));
        checkTree({u"Language"_s, u"Email or phone"_s, u"Password"_s, u"Show password"_s, u"Sign in"_s,
                   u"Forgot password?"_s, u"My course is from another store"_s, u"See the courses"_s});

        // Pressed through AT-SPI, the eye shows the password.
        const QJsonObject pressed =
            atspi({QString::number(QCoreApplication::applicationPid()), u"--press"_s, u"Show password"_s})
                .value(0);
        QCOMPARE(pressed.value(u"pressed").toString(), u"Show password"_s);
        QTRY_COMPARE(app.find(u"passwordField"_s)->property("echoMode").toInt(), 0);

        app.click(u"storeSwitch"_s);
        checkTree({u"Store name"_s, u"Use the main course store"_s});
        // Enter and leave the signed-in frame by the keyboard and by AT-SPI.

        app.click(u"storeSwitch"_s);
        app.type(u"loginField"_s, u"asha@tavrino.in"_s);
        app.type(u"passwordField"_s, u"tavrino123"_s);
        app.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"signedInFrame"_s), 10000);
        checkTree({u"Language"_s, u"Toggle theme"_s, u"Sign out"_s});

        // Sign out pressed through AT-SPI opens its dialog, whose two buttons are named.
        atspi({QString::number(QCoreApplication::applicationPid()), u"--press"_s, u"Sign out"_s});
        QTRY_VERIFY(app.window->findChild<QObject *>(u"signOutDialog"_s));
        QTRY_VERIFY(app.window->findChild<QObject *>(u"signOutDialog"_s)->property("opened").toBool());
        checkTree({u"Back"_s, u"Sign out"_s});
    }

    // The catalogue and a course: tiles, the course's buttons, section headers, lesson rows,
    // chips and the saved copy's menu are named and pressed through AT-SPI; headings read.
    void coursesAndCourseScreens() {
        const QString course = u"Spoken English for Everyday Confidence"_s;
        UiApp app(m_service.base(), u"tvr_asha_5c1e9b27d4a84f03"_s);
        QVERIFY(app.shown());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"coursesHeading"_s), 15000);
        checkTree({u"Language"_s, u"Toggle theme"_s, u"Sign out"_s, course, u"Find more courses"_s},
                  QStringList{u"Vu Viduraze"_s, u"My courses"_s, u"Namaste, Asha Verma"_s});

        QVERIFY(press(course));
        QTRY_COMPARE_WITH_TIMEOUT(app.topPage()->objectName(), u"courseScreen"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"courseHeader"_s), 10000);
        QTRY_VERIFY(!app.pageStack()->property("busy").toBool());
        checkTree({u"Back"_s, u"Continue"_s, u"Save for offline"_s, u"Reminders"_s, u"I practised today"_s,
                   u"Weekly goal"_s, u"Speaking practice"_s},
                  QStringList{course, u"🔥 Your practice"_s, u"📱 App support included"_s});
        // The sections under the header, progress and apps, brought into view and kept there
        // for two frames (the header settles its height over the first frames of an outline).
        const auto showSections = [&app] {
            int inView = 0;
            return QTest::qWaitFor(
                [&] {
                    QQuickItem *list = app.find(u"courseList"_s);
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 1),
                                              Q_ARG(int, 4 /* ListView.Contain */));
                    app.frame();
                    bool shown = false;
                    for (QQuickItem *block : shownItems(list, u"sectionBlock"_s)) {
                        const qreal y = block->mapToItem(list, QPointF(0, 0)).y();
                        shown = shown || (block->property("title").toString() == u"Everyday conversations" &&
                                          y >= 0 && y < list->height());
                    }
                    inView = shown ? inView + 1 : 0;
                    return inView >= 2;
                },
                10000);
        };
        QVERIFY(showSections());
        checkTree({u"Getting started: think in English"_s, u"Everyday conversations"_s,
                   u"Small talk at work: weather, cricket and weekend plans"_s});

        // A lesson: its navigation and text-size actions, its title read as a heading.
        const QString lesson = u"Small talk at work: weather, cricket and weekend plans"_s;
        QVERIFY(press(lesson));
        QTRY_COMPARE_WITH_TIMEOUT(app.topPage()->objectName(), u"lessonScreen"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"lessonTitle"_s), 10000);
        QTRY_VERIFY(!app.pageStack()->property("busy").toBool());
        checkTree(
            {u"Back"_s, u"Smaller text"_s, u"Larger text"_s, u"Previous"_s, u"Next"_s, u"Mark complete"_s},
            QStringList{lesson});
        QVERIFY(press(u"Back"_s));
        QTRY_COMPARE(app.topPage()->objectName(), u"courseScreen"_s);
        // Coming back reloads the outline once the page is active again.
        QTRY_VERIFY(!app.pageStack()->property("busy").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!app.find(u"courseLoading"_s) && app.find(u"courseHeader"_s), 10000);

        // A section header folds its lessons.
        QVERIFY(showSections());
        QVERIFY(press(u"Everyday conversations"_s));
        const auto folded = [&app] {
            const QList<QQuickItem *> rows = app.window->findChildren<QQuickItem *>(u"lessonRow"_s);
            return std::none_of(rows.begin(), rows.end(), [](QQuickItem *row) {
                return row->isVisible() && row->property("lesson").value<LessonRef>().id() == 1005;
            });
        };
        QTRY_VERIFY(folded());

        // The offline copy: saved, then removed from its menu.
        QMetaObject::invokeMethod(app.find(u"courseList"_s), "positionViewAtBeginning");
        app.frame();
        QVERIFY(press(u"Save for offline"_s));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"savedButton"_s), 10000);
        const QString saved = app.read(u"savedButton"_s, "text").toString();
        QVERIFY(saved.startsWith(u"Saved for offline · "_s));
        QVERIFY(press(saved));
        QObject *menu = app.window->findChild<QObject *>(u"savedMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        checkTree({u"Update the saved copy"_s, u"Remove from this device"_s});
        QVERIFY(press(u"Remove from this device"_s));
        QTRY_VERIFY(app.find(u"saveOfflineButton"_s));

        // The app bar's back button leaves the course.
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(press(u"Back"_s));
        QTRY_COMPARE(app.topPage()->objectName(), u"coursesScreen"_s);
    }

    // The earned certificate: its buttons pressed through AT-SPI, the card's texts read by name,
    // and the share sheet's rows.
    // The quiz: every choice a radio button pressed through the bus, the questions read as
    // headings, the submit button named with its count.
    void quizScreen() {
        UiApp app(m_service.base(), u"tvr_asha_5c1e9b27d4a84f03"_s);
        QVERIFY(app.shown());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"coursesHeading"_s), 15000);
        QObject *stack = app.pageStack();
        QTRY_VERIFY(!stack->property("busy").toBool());
        QQmlExpression(qmlContext(stack), stack,
                       u"push(Qt.resolvedUrl(\"qrc:/qt/qml/Vu/screens/QuizScreen.qml\"), "
                       u"{quizId: 7101, title: \"Everyday grammar check\"})"_s)
            .evaluate();
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"submitButton"_s), 10000);
        QTRY_VERIFY(!stack->property("busy").toBool());
        checkTree({u"Back"_s, u"I am Asha."_s, u"Could you send me the file?"_s},
                  QStringList{u"Everyday grammar check"_s,
                              u"1. Which sentence is correct when you introduce yourself?"_s});
        QVERIFY(press(u"I am Asha."_s));
        QTRY_COMPARE(app.read(u"submitButton"_s, "text").toString(), u"Submit (1 / 5)"_s);
    }

    void certificateScreenAndShareSheet() {
        ClipboardLock clipboard;
        UiApp app(m_service.base(), u"tvr_asha_5c1e9b27d4a84f03"_s);
        QVERIFY(app.shown());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"coursesHeading"_s), 15000);
        QObject *stack = app.pageStack();
        QTRY_VERIFY(!stack->property("busy").toBool());
        QQmlExpression(
            qmlContext(stack), stack,
            u"push(Qt.resolvedUrl(\"qrc:/qt/qml/Vu/screens/CertificateScreen.qml\"), {courseId: 103})"_s)
            .evaluate();
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"certificatePaper"_s), 10000);
        QTRY_VERIFY(!stack->property("busy").toBool());
        checkTree({u"Back"_s, u"Share"_s, u"Open the check page"_s, u"Copy link"_s},
                  QStringList{u"Certificate"_s, u"CERTIFICATE OF COMPLETION"_s});
        QStringList names;
        for (const Element &e : tree()) {
            names << e.name;
        }
        for (const char *name : {"certificateName", "certificateCourse", "certificateTier",
                                 "certificateIssued", "certificateSerial", "certificateStore"}) {
            const QString text = app.read(QString::fromLatin1(name), "text").toString();
            QVERIFY2(!text.isEmpty() && names.contains(text), name);
        }
        for (const QString &text :
             {u"This certifies that"_s, u"has successfully completed"_s, u"Issued"_s, u"Certificate no."_s}) {
            QVERIFY2(names.contains(text), qPrintable(text));
        }

        setClipboardText(QString());
        QVERIFY(press(u"Copy link"_s));
        QTRY_COMPARE(clipboardText(), m_service.base() + u"/verify/TAV-103-0C7B9CE4"_s);

        QVERIFY(press(u"Share"_s));
        QObject *sheet = app.window->findChild<QObject *>(u"shareSheet"_s);
        QTRY_VERIFY(sheet->property("opened").toBool());
        checkTree({u"Copy"_s, u"Send by e-mail"_s, u"Send on WhatsApp"_s, u"Back"_s},
                  QStringList{u"Share"_s});
        QVERIFY(press(u"Send on WhatsApp"_s));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTRY_VERIFY(!app.launcher.opened.isEmpty());
        QVERIFY(app.launcher.opened.last().startsWith(u"https://wa.me/?text="_s));

        QVERIFY(press(u"Back"_s));
        QTRY_COMPARE(app.topPage()->objectName(), u"coursesScreen"_s);
    }

    // A worksheet opened from its lesson's card: fields, chips and buttons named and pressed
    // through AT-SPI, the lesson's title and the questions read as headings.
    void worksheetScreen() {
        const QString lesson = u"The 3-second rule: stop translating from Hindi"_s;
        const QString first =
            u"1. Write one sentence you said this week after translating it in your head first."_s;
        UiApp app(m_service.base(), u"tvr_asha_5c1e9b27d4a84f03"_s);
        QVERIFY(app.shown());
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"coursesHeading"_s), 15000);
        QObject *stack = app.pageStack();
        QTRY_VERIFY(!stack->property("busy").toBool());
        QQmlExpression(qmlContext(stack), stack,
                       u"push(Qt.resolvedUrl(\"qrc:/qt/qml/Vu/screens/LessonScreen.qml\"), "
                       u"{courseId: 101, lessonIds: [1002], index: 0})"_s)
            .evaluate();
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"worksheetButton"_s), 10000);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QVERIFY(press(u"Open worksheet"_s));
        QTRY_COMPARE_WITH_TIMEOUT(app.topPage()->objectName(), u"worksheetScreen"_s, 10000);
        QTRY_VERIFY(!stack->property("busy").toBool());
        checkTree({u"Back"_s, u"Download PDF"_s, u"Save draft"_s, u"Finish worksheet"_s, first,
                   u"1 to 3 seconds"_s, u"Team meetings"_s, u"5"_s},
                  QStringList{u"📝 Worksheet"_s, lesson, first});

        QObject *rules = app.topPage()->property("rules").value<QObject *>();
        QVERIFY(press(u"Team meetings"_s));
        QTRY_COMPARE(rules->property("answers").toJsonObject().value(u"2"_s).toArray(),
                     QJsonArray({0, 1, 2}));
        QVERIFY(press(u"5"_s));
        QTRY_COMPARE(rules->property("answers").toJsonObject().value(u"3"_s).toInt(), 5);
        QVERIFY(press(u"Save draft"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!rules->property("unsaved").toBool(), 10000);
        QVERIFY(press(u"Back"_s));
        QTRY_COMPARE(app.topPage()->objectName(), u"lessonScreen"_s);
    }
};

int main(int argc, char *argv[]) {
    // Qt serves the accessibility bus only when asked; a test has no screen reader to ask.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QGuiApplication app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"
