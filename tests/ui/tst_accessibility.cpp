// The interface as a screen reader reads it: the AT-SPI tree of the sign-in screen and of the
// signed-in frame, read by a separate AT-SPI client (pyatspi) over the session's
// accessibility bus. Every interactive element has a role, a name and an action, and an
// action run through AT-SPI reaches the control.

#include "demo_service.h"
#include "ui_fixture.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QStandardPaths>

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
        Element e{o.value(u"role").toString(),        o.value(u"name").toString(),
                  o.value(u"description").toString(), o.value(u"parent").toString(),
                  {},                                  o.value(u"focusable").toBool()};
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
    static const QStringList roles{u"push button"_s,  u"toggle button"_s, u"text"_s,       u"password text"_s,
                                   u"entry"_s,        u"check box"_s,     u"menu item"_s,  u"radio button"_s,
                                   u"combo box"_s,    u"button"_s,        u"menu button"_s};
    return roles.contains(e.role) || e.role.contains(u"button"_s);
}

// Every interactive element has a name and an action that presses, toggles or focuses it;
// every element named in `expected` is among them.
void checkTree(const QStringList &expected) {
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
            atspi({QString::number(QCoreApplication::applicationPid()), u"--press"_s, u"Show password"_s}).value(0);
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
};

int main(int argc, char *argv[]) {
    // Qt serves the accessibility bus only when asked; a test has no screen reader to ask.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QGuiApplication app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"
