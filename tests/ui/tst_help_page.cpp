// The help centre in the real app: opened with the lifebuoy of the app bar over the demo
// service (its topics, the search, a question answered with source chips that bring their
// topic to the top, the web help page); the contact form against a scripted service (what a
// form without a contact does, the limit, the ticket); and a first start without the service.

#include "demo_service.h"
#include "family/vesk_registry.h"
#include "help/vesk_help.h"
#include "scripted_server.h"
#include "ui_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
const QString kToken = u"tvr_asha_5c1e9b27d4a84f03"_s; // the demo learner's fixed token

// The topic cards shown, top to bottom.
QList<QQuickItem *> cards(UiApp &app) {
    return shownItems(app.window->contentItem(), u"veskHelpTopic"_s);
}

QStringList titles(UiApp &app) {
    QStringList out;
    for (QQuickItem *card : cards(app)) {
        out << card->property("topic").toMap().value(u"title"_s).toString();
    }
    return out;
}

// The help page on top and its refresh over.
bool openHelp(UiApp &app) {
    if (!QTest::qWaitFor([&] { return app.find(u"veskHelpButton"_s) && app.pageStill(); }, 15000)) {
        return false;
    }
    app.click(u"veskHelpButton"_s);
    return QTest::qWaitFor(
        [&] {
            QObject *page = app.topPage();
            return page && page->objectName() == u"veskHelpPage" && app.pageStill() &&
                   page->property("_settled").toBool();
        },
        15000);
}

// The newest answer's text; empty while none is shown.
QString answer(UiApp &app) {
    const QList<QQuickItem *> answers = shownItems(app.window->contentItem(), u"veskHelpAnswer"_s);
    return answers.isEmpty() ? QString() : answers.first()->property("text").toString();
}

void clearField(UiApp &app, const QString &name) {
    QQuickItem *field = app.find(name);
    QVERIFY(field);
    QMetaObject::invokeMethod(field, "clear");
}

int ticketsSent(const ScriptedServer &server) {
    int count = 0;
    for (const ScriptedServer::Request &request : server.requests()) {
        count += request.path == "/api/v1/help/ticket" ? 1 : 0;
    }
    return count;
}
} // namespace

class TestHelpPage : public QObject {
    Q_OBJECT

    DemoService m_service;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.start());
    }

    // The demo service's topics, searched; a blank question sends nothing; a question answered
    // without its bold markers, whose source chip brings its topic to the top, open, over every
    // topic while the search field keeps its text; the next change filters again.
    void askAndSearch() {
        UiApp app(m_service.base(), kToken, {}, nullptr, {.service = m_service.base()});
        QVERIFY(app.shown());
        QVERIFY(openHelp(app));
        QVERIFY(!app.find(u"veskHelpOffline"_s));
        const int all = cards(app).size();
        QVERIFY2(all > 6, "the service's topics, not the built-in six");

        app.type(u"vesk-help-search"_s, u"CERT  quiz"_s);
        QTRY_COMPARE(titles(app), QStringList{u"Certificates"_s});

        app.type(u"vesk-help-ask"_s, u"   "_s);
        app.click(u"veskHelpAskButton"_s);
        app.frame();
        QVERIFY(shownItems(app.window->contentItem(), u"veskHelpChat"_s).isEmpty());
        QCOMPARE(app.read(u"vesk-help-ask"_s, "text").toString(), u"   "_s);

        clearField(app, u"vesk-help-ask"_s);
        app.type(u"vesk-help-ask"_s, u"How do I learn offline?"_s);
        app.key(Qt::Key_Return);
        QCOMPARE(app.read(u"vesk-help-ask"_s, "text").toString(), QString());
        QList<QQuickItem *> sources;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(sources = shownItems(app.window->contentItem(), u"veskHelpSource"_s)).isEmpty(), 15000);
        QVERIFY2(!answer(app).isEmpty() && !answer(app).contains(u"**"_s), qPrintable(answer(app)));
        QVERIFY(app.find(u"veskHelpAskButton"_s)->isEnabled());

        const QString source = sources.last()->property("text").toString();
        app.click(sources.last());
        QTRY_COMPARE(cards(app).size(), all);
        QCOMPARE(titles(app).first(), source);
        QVERIFY(cards(app).first()->property("open").toBool());
        QCOMPARE(app.read(u"vesk-help-search"_s, "text").toString(), u"CERT  quiz"_s);

        app.type(u"vesk-help-search"_s, u"zes"_s);
        QTRY_COMPARE(titles(app), QStringList{u"Certificates"_s});

        // A card opens and closes on a click, and keeps its state across a search.
        clearField(app, u"vesk-help-search"_s);
        QTRY_COMPARE(cards(app).size(), all);
        QQuickItem *tile = cards(app).at(1)->findChild<QQuickItem *>(u"veskHelpTopicTile"_s);
        const QString opened = titles(app).at(1);
        app.click(tile);
        QTRY_VERIFY(cards(app).at(1)->property("open").toBool());
        app.type(u"vesk-help-search"_s, u"x"_s);
        clearField(app, u"vesk-help-search"_s);
        QTRY_COMPARE(cards(app).size(), all);
        QCOMPARE(titles(app).at(1), opened);
        QVERIFY(cards(app).at(1)->property("open").toBool());

        app.click(u"veskWebHelpButton"_s);
        QTRY_COMPARE(app.launcher.opened, QStringList{m_service.base() + u"/help/"_s});

        app.click(u"backButton"_s);
        QTRY_VERIFY(app.topPage() && app.topPage()->objectName() == u"coursesScreen" && app.pageStill());
    }

    // Nothing saved and no service: the six built-in topics and the offline line; a question
    // is answered with the offline text.
    void offlineFirstStart() {
        ScriptedServer server;
        server.breakOff("/api/v1/help/app/learning");
        server.breakOff("/api/v1/help/ask");
        UiApp app(server.base(), kToken, {}, nullptr, {.service = server.base()});
        QVERIFY(app.shown());
        QVERIFY(openHelp(app));
        QCOMPARE(cards(app).size(), 6);
        QVERIFY(app.find(u"veskHelpOffline"_s));
        app.type(u"vesk-help-ask"_s, u"Anyone there?"_s);
        app.click(u"veskHelpAskButton"_s);
        QTRY_COMPARE(answer(app), u"No internet — showing the help saved on this device."_s);
    }

    // The service's texts are plain text wherever the page shows them: a tag in an answer, a
    // source or a topic turns on no markup and loads no picture from the address it names.
    void serviceTextsArePlain() {
        ScriptedServer pictures;
        const QByteArray tag = "<img src='" + pictures.base().toUtf8() + "/p.png' width='64' height='64'>";
        ScriptedServer server;
        server.reply("/api/v1/help/app/learning", 200,
                     R"([{"id":"t","icon":")" + tag + R"(","title":"<b>Tagged</b> )" + tag +
                         R"(","summary":")" + tag + R"(","purpose":")" + tag + R"(","steps":[")" + tag +
                         R"("],"flow":[")" + tag + R"("],"tips":[")" + tag + R"("]}])");
        server.reply("/api/v1/help/ask", 200,
                     R"({"answer":"<b>Bold</b> )" + tag + R"(","sources":[{"id":"t","title":")" + tag +
                         R"("}]})");
        UiApp app(server.base(), kToken, {}, nullptr, {.service = server.base()});
        QVERIFY(app.shown());
        QVERIFY(openHelp(app));
        app.type(u"vesk-help-ask"_s, u"Pictures?"_s);
        app.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!answer(app).isEmpty(), 15000);
        QCOMPARE(answer(app), u"<b>Bold</b> "_s + QString::fromUtf8(tag));
        // The source brings its topic up, open: every text of the topic is on screen.
        const QList<QQuickItem *> sources = shownItems(app.window->contentItem(), u"veskHelpSource"_s);
        QCOMPARE(sources.size(), 1);
        app.click(sources.first());
        QTRY_VERIFY(!cards(app).isEmpty() && cards(app).first()->property("open").toBool());
        app.frame();
        QTest::qWait(500);
        app.frame();
        QCOMPARE(pictures.requests().size(), 0);
    }

    // The contact form: Cancel and a form without a contact send nothing; then the service's
    // limit, then a ticket, each in its snack bar; the texts go trimmed.
    void contactForm() {
        ScriptedServer server;
        server.reply("/api/v1/help/app/learning", 200, R"([{"id":"a","title":"Alpha"}])");
        int tickets = 0;
        server.handler("/api/v1/help/ticket", [&tickets](const ScriptedServer::Request &) {
            return ++tickets == 1
                       ? ScriptedServer::Reply{429, "Slow down", "text/plain"}
                       : ScriptedServer::Reply{200, R"({"ok":true,"ticket_id":77})", "application/json"};
        });
        UiApp app(server.base(), kToken, {}, nullptr, {.service = server.base()});
        QVERIFY(app.shown());
        QVERIFY(openHelp(app));

        const auto fill = [&](const QString &name, const QString &contact, const QString &message,
                              const char *button) {
            QQuickItem *list = app.find(u"veskHelpList"_s);
            list->setProperty("contentY",
                              qMax(0.0, list->property("contentHeight").toReal() - list->height()));
            app.click(u"veskContactButton"_s);
            QObject *dialog = app.window->findChild<QObject *>(u"veskContactDialog"_s);
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->property("opened").toBool());
            app.type(u"veskContactName"_s, name);
            if (!contact.isEmpty()) {
                app.type(u"veskContactContact"_s, contact);
            }
            if (!message.isEmpty()) {
                app.type(u"longText"_s, message);
            }
            app.click(QString::fromLatin1(button));
            QTRY_VERIFY(!app.window->findChild<QObject *>(u"veskContactDialog"_s));
        };

        fill(u"Asha"_s, u"asha@example.in"_s, u"Hello"_s, "veskContactCancel");
        fill(u"Asha"_s, QString(), QString(), "veskContactSend");
        QTRY_COMPARE(app.snackText(), u"Please write your message and a phone number or email."_s);
        QCOMPARE(ticketsSent(server), 0);

        fill(u"Asha"_s, u" 98450 12345 "_s, u"My quiz will not open "_s, "veskContactSend");
        QTRY_COMPARE(app.snackText(), u"Too many requests — please try again later."_s);
        fill(u"Asha"_s, u"98450 12345"_s, u"My quiz will not open"_s, "veskContactSend");
        QTRY_COMPARE(app.snackText(), u"Thank you — we will reply on your phone or email. Ticket no. 77"_s);

        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(sent.value(u"contact").toString(), u"98450 12345"_s);
        QCOMPARE(sent.value(u"message").toString(), u"My quiz will not open"_s);
        QCOMPARE(sent.value(u"app").toString(), u"learning"_s);
    }
};

QTEST_MAIN(TestHelpPage)
#include "tst_help_page.moc"
