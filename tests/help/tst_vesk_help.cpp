/*
 * Runs the help client and the page model on top of it against scripted, silent and closed local
 * servers, and finally against the demo service. Most tests follow one path: use() makes a client
 * for a base address, a reply is scripted, a task is awaited, and the result is read from the
 * model, the store or the requests the server saw. One preference store and one language setting
 * are shared by the whole run, so init() resets the stored topics and the language before every
 * test and data row. A test that needs a server replaces the unreachable client that init() leaves
 * behind.
 */
#include "api/client_io.h"
#include "demo_service.h"
#include "help/vesk_help.h"
#include "i18n/i18n.h"
#include "scripted_server.h"
#include "store/preferences.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The client builds this path by itself, so a change there must be repeated here or the scripted
// replies are not found.
const QByteArray kTopics = "/api/v1/help/app/learning";

// Reduces topics to their ids in order, so that one QCOMPARE checks count, order and identity. A
// topic whose id is absent or no string adds an empty string instead of vanishing.
QStringList ids(const VeskHelpTopics &topics) {
    QStringList out;
    for (const QJsonObject &topic : topics) {
        out << topic.value(u"id").toString();
    }
    return out;
}

// The same for the variant maps the model hands out, used for its topics and for the sources of an
// answer.
QStringList ids(const QVariantList &topics) {
    QStringList out;
    for (const QVariant &topic : topics) {
        out << topic.toMap().value(u"id"_s).toString();
    }
    return out;
}

// These texts are compared letter for letter and in English, so a test that changes appLang() must
// set it back before it uses them.
const QString kSnackEmpty = u"Please write your message and a phone number or email."_s;
const QString kOffline = u"No internet — showing the help saved on this device."_s;
const QString kTooMany = u"Too many requests — please try again later."_s;
const QString kNotSent = u"Could not send — please try again."_s;
const QString kNoAnswer = u"The help service could not answer — please try again."_s;

} // namespace

// Members are built in the order declared and destroyed in reverse: m_prefs needs the path of
// m_dir, and m_help holds a raw pointer to the client owned by m_http. Keep that order when adding
// a member.
class TestVeskHelp : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpClient> m_http = makeClient();
    // The preference store every run of the test keeps the topics in.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs = std::make_unique<Preferences>(m_dir.filePath(u"prefs.sqlite"_s));
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame. As a
    // member it lives as long as the test object, so `this` stays valid across every suspension.
    // The pointer it yields is borrowed; m_prefs remains the owner.
    const PrefsSource m_store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };
    std::unique_ptr<VeskHelpClient> m_help;

    // The help service at `base`.
    VeskHelpClient *use(const QString &base, VeskHelpClient::Limits limits = {}) {
        // This destroys the previous client, so pointers taken from it are dead from here on. A
        // model that goes on being used needs the new one through setClient(), as ask() and
        // ticketNotSent() do.
        m_help = std::make_unique<VeskHelpClient>(m_http.get(), base, m_store, limits);
        return m_help.get();
    }
    // Empty optional when the key is absent, which tells "nothing stored" apart from a stored
    // empty text.
    std::optional<QString> stored() { return await(m_prefs->getString(u"vesk.help.topics"_s)); }
    // Writes past the client, so a test can plant a copy that no refresh produced.
    void store(const QString &text) { await(m_prefs->setString(u"vesk.help.topics"_s, text)); }

private Q_SLOTS:
    // Sends QStandardPaths to its test locations, away from the files of the user who runs the
    // tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        appLang().setValue(u"en"_s);
        // Without this, topics stored by an earlier test or row would be shown where a test counts
        // on the six built-in ones.
        await(m_prefs->remove(u"vesk.help.topics"_s));
    }

    void builtInTopics() {
        const VeskHelpTopics topics = VeskHelpClient::decode(VeskHelpClient::builtIn());
        // Other tests take a count of 6 as the sign that the built-in help is showing, so a change
        // in the number of built-in topics has to be made there too.
        QCOMPARE(topics.size(), 6);
        for (const QJsonObject &topic : topics) {
            QVERIFY(!topic.value(u"id").toString().isEmpty());
            QVERIFY(!topic.value(u"title").toString().isEmpty());
            // toArray() gives an empty array for an absent key or another type, so this line also
            // demands that the steps are a list.
            QVERIFY(!topic.value(u"steps").toArray().isEmpty());
        }
    }

    void decode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("wrapped") << uR"({"topics":[{"id":"a"},{"id":"b"}]})"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("bare list") << uR"([{"id":"a"}])"_s << QStringList{u"a"_s};
        // Skipped entries leave no gap: of these six entries two are objects, and the result is
        // exactly a, b.
        QTest::newRow("non-objects skipped")
            << uR"([1,"x",{"id":"a"},null,[],{"id":"b"}])"_s << QStringList{u"a"_s, u"b"_s};
        // A single object under "topics" is not taken for a list of one.
        QTest::newRow("topics not a list") << uR"({"topics":{"id":"a"}})"_s << QStringList{};
        QTest::newRow("object without topics") << uR"({"id":"a"})"_s << QStringList{};
        QTest::newRow("scalar") << u"42"_s << QStringList{};
        // The closing bracket is gone. A text cut short gives nothing at all, even though its
        // first object is complete.
        QTest::newRow("broken") << uR"([{"id":"a"})"_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void decode() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(VeskHelpClient::decode(text)), expected);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Blanks alone count as no query, and then even the topic that has nothing but an id is
        // shown.
        QTest::newRow("empty shows all")
            << u"  "_s << QStringList{u"cert"_s, u"quiz"_s, u"flow"_s, u"bare"_s};
        // Blanks split the query into words, and every word must occur somewhere in the topic, not
        // necessarily in the same field. "CERT" is found in the title and a tag whatever its case,
        // "quiz" in the step. The quiz topic has no "cert" and drops out.
        QTest::newRow("tag and step, blanks") << u"CERT  quiz"_s << QStringList{u"cert"_s};
        // A word matches as part of the text: the step of the cert topic holds "quiz" but not
        // "quizzes", so that topic is not shown.
        QTest::newRow("title") << u"quizzes"_s << QStringList{u"quiz"_s};
        // "marks" comes from the summary and "pass" from the purpose. The cert topic has "Pass" in
        // its step but no "marks".
        QTest::newRow("summary and purpose") << u"marks pass"_s << QStringList{u"quiz"_s};
        QTest::newRow("flow and tips not searched") << u"hidden"_s << QStringList{};
        // "cert" alone would match; one word without a match is enough to drop a topic.
        QTest::newRow("no match") << u"cert zebra"_s << QStringList{};
        QTest::newRow("hindi") << u"प्रमाणपत्र"_s << QStringList{u"cert"_s};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const VeskHelpTopics topics = VeskHelpClient::decode(uR"([
            {"id":"cert","title":"Certificates","tags":["certificate","प्रमाणपत्र"],"steps":["Pass the final quiz"]},
            {"id":"quiz","title":"Quizzes","summary":"The service marks","purpose":"Reach the pass mark"},
            {"id":"flow","title":"Other","flow":["hidden"],"tips":["hidden"],"tags":"certificate"},
            {"id":"bare"}])"_s);
        QCOMPARE(ids(VeskHelpClient::shown(topics, query)), expected);
    }

    // First start offline: the built-in topics; after a refresh, the service's copy is used offline.
    void refreshAndStoredCopy() {
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        QCOMPARE(await(VeskHelpClient::saved(m_store)).size(), 6);
        QVERIFY(!await(m_help->refresh()));
        // The built-in topics are handed out by saved() but not written, so a failed refresh
        // leaves the store without the key.
        QVERIFY(!stored());

        ScriptedServer server;
        // The base ends in a path here, unlike in the other tests, while the reply stays scripted
        // under kTopics: the topics must be found all the same.
        use(server.base() + u"/api/base"_s);
        // The 7 is there to be skipped, and "x" is a key with no meaning to the test, used below
        // to see that unknown keys survive storing.
        server.reply(kTopics, 200, R"({"topics":[{"id":"s1","title":"Served","x":1},7,{"id":"s2"}]})");
        const std::optional<VeskHelpTopics> fresh = await(m_help->refresh());
        QVERIFY(fresh);
        QCOMPARE(ids(*fresh), (QStringList{u"s1"_s, u"s2"_s}));
        QCOMPARE(server.requests().size(), 1);
        // Help is public to the client: the request must go out without credentials.
        QVERIFY(!server.requests().first().hasHeader("authorization"));
        // Stored as a bare list, extra keys carried along.
        const QJsonDocument doc = QJsonDocument::fromJson(stored().value_or(QString()).toUtf8());
        QVERIFY(doc.isArray());
        QCOMPARE(doc.array().at(0).toObject().value(u"x").toInt(), 1);

        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        // saved() is given the store and no client, so s1 and s2 can come from the stored copy
        // alone.
        QCOMPARE(ids(await(VeskHelpClient::saved(m_store))), (QStringList{u"s1"_s, u"s2"_s}));
    }

    // Replies that are no usable list keep the stored copy as it was.
    void refreshRejects_data() {
        // In several rows one single thing is wrong, so that the row shows which check refuses the
        // reply. An empty list is refused as well, since storing it would wipe the help kept on
        // the device.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("brokenOff");
        QTest::newRow("empty list") << 200 << QByteArray("[]") << false;
        QTest::newRow("empty topics") << 200 << QByteArray(R"({"topics":[]})") << false;
        QTest::newRow("wrong type") << 200 << QByteArray(R"({"topics":"many"})") << false;
        QTest::newRow("only non-objects") << 200 << QByteArray("[1,2]") << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false;
        // The byte 0xFF cannot occur in UTF-8, though the JSON around it is well formed.
        QTest::newRow("bad utf-8") << 200 << QByteArray("[{\"id\":\"\xff\"}]") << false;
        // The body is a perfectly good list; the status alone must refuse it. The same holds for
        // 404.
        QTest::newRow("status 500") << 500 << QByteArray(R"([{"id":"n"}])") << false;
        QTest::newRow("status 404") << 404 << QByteArray(R"([{"id":"n"}])") << false;
        // The body is complete JSON, so the refusal has to come from the connection that is broken
        // off, not from the parser.
        QTest::newRow("truncated") << 200 << QByteArray(R"([{"id":"n"}])") << true;
        // The padding by itself is ten bytes over the limit. The text is valid JSON with a usable
        // topic, so size is the one reason to refuse it.
        QTest::newRow("oversized") << 200
                                   << QByteArray("[{\"id\":\"n\",\"pad\":\"") +
                                          QByteArray(VeskHelpClient::kMaxBytes + 10, 'a') + "\"}]"
                                   << false;
    }
    void refreshRejects() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, brokenOff);
        const QString before = uR"([{"id":"kept"}])"_s;
        store(before);
        ScriptedServer server;
        use(server.base());
        server.reply(kTopics, status, body);
        if (brokenOff) {
            server.breakOff(kTopics);
        }
        QVERIFY(!await(m_help->refresh()));
        // Compares the raw text rather than the ids, so rewriting the same topics in another form
        // would fail too.
        QCOMPARE(stored(), std::optional<QString>(before));
        QCOMPARE(ids(await(VeskHelpClient::saved(m_store))), QStringList{u"kept"_s});
    }

    void refreshTimeLimit() {
        SilentServer silent;
        // Two limits of 300 ms each. The two calls below take about 600 ms if each meets one limit
        // and 1200 ms if each uses up both, so the 3000 ms allowed leaves room for a slow machine.
        use(silent.base(), {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!await(m_help->refresh()));
        QVERIFY(!await(m_help->post(u"ask"_s, QJsonObject{})));
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    // The page's model: saved topics, then the service's; the offline line only after a failure.
    void pageLoads() {
        use(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        VeskHelp offline(m_help.get());
        // Awaiting the task means that the saved topics and the outcome of the refresh are both in
        // the model when the checks run.
        await(offline.loadTask());
        QCOMPARE(offline.topics().size(), 6);
        QVERIFY(offline.offline());

        ScriptedServer server;
        use(server.base());
        server.reply(kTopics, 200, R"([{"id":"a","title":"Alpha"},{"id":"b","title":"Beta","tags":["x"]}])");
        VeskHelp online(m_help.get());
        await(online.loadTask());
        QCOMPARE(ids(online.topics()), (QStringList{u"a"_s, u"b"_s}));
        QVERIFY(!online.offline());

        // Focusing a source shows every topic, the focused one first, until the query changes.
        online.setQuery(u"alpha"_s);
        QCOMPARE(ids(online.shown()), QStringList{u"a"_s});
        // Focusing drops the query "alpha", so both topics are back, and moves b to the front: a,
        // b becomes b, a.
        online.focusTopic(u"b"_s);
        QCOMPARE(ids(online.shown()), (QStringList{u"b"_s, u"a"_s}));
        QCOMPARE(online.query(), QString());
        // The focus is part of the key, so the key of a tile changes when the tile gains or loses
        // it.
        QCOMPARE(online.tileKey(u"b"_s), u"help-b-true"_s);
        QCOMPARE(online.tileKey(u"a"_s), u"help-a-false"_s);
        // A new query ends the focus: b does not match "alph" and is not kept for having been
        // focused.
        online.setQuery(u"alph"_s);
        QCOMPARE(ids(online.shown()), QStringList{u"a"_s});

        // A refresh with an empty list keeps what is shown; the service answered, so not offline.
        server.reply(kTopics, 200, "[]");
        // A new model has no topics of its own. The a and b it shows come from the copy that the
        // refresh of the online model stored.
        VeskHelp again(m_help.get());
        await(again.loadTask());
        QCOMPARE(ids(again.topics()), (QStringList{u"a"_s, u"b"_s}));
        QVERIFY(!again.offline());
    }

    // Only a service out of reach is "No internet": one that answers with an error status, or
    // with no answer, says it could not answer, and its topics' failure keeps the saved help
    // without the offline line.
    void serviceErrorIsNotOffline_data() {
        // Each row is played to both the question and the topics request, and the last column says
        // whether the model may call itself offline.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("brokenOff");
        QTest::addColumn<bool>("offline");
        QTest::newRow("400") << 400 << QByteArray(R"({"error":"bad question"})") << false << false;
        QTest::newRow("400, no body") << 400 << QByteArray() << false << false;
        QTest::newRow("404") << 404 << QByteArray(R"({"error":"no such path"})") << false << false;
        QTest::newRow("418") << 418 << QByteArray("{}") << false << false;
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"x"})") << false << false;
        QTest::newRow("503 page") << 503 << QByteArray("<h1>Down for maintenance</h1>") << false << false;
        QTest::newRow("200, not json") << 200 << QByteArray("not json") << false << false;
        // Valid JSON with status 200, but without an "answer" for the question and without a list
        // for the topics.
        QTest::newRow("200, no answer") << 200 << QByteArray(R"({"sources":[]})") << false << false;
        // The status line says 200, yet a connection lost in the middle of the body counts as out
        // of reach.
        QTest::newRow("broken off") << 200 << QByteArray(R"({"answer":"Half"})") << true << true;
    }
    void serviceErrorIsNotOffline() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, brokenOff);
        QFETCH(bool, offline);
        ScriptedServer server;
        use(server.base());
        server.reply("/api/v1/help/ask", status, body);
        server.reply(kTopics, status, body);
        if (brokenOff) {
            server.breakOff("/api/v1/help/ask");
            server.breakOff(kTopics);
        }
        VeskHelp help(m_help.get());
        await(help.askTask(u"How do I finish a lesson?"_s));
        // The chat has its newest entry first, so first() is the question just asked.
        QCOMPARE(help.chat().first().toMap().value(u"answer"_s).toString(), offline ? kOffline : kNoAnswer);
        await(help.loadTask());
        QCOMPARE(help.offline(), offline);
        QCOMPARE(help.topics().size(), 6); // the built-in help, kept
        // One request for the question and one for the topics: a failure is not retried.
        QCOMPARE(server.requests().size(), 2);
    }

    void ask() {
        ScriptedServer server;
        use(server.base());
        // Set so that the "lang" of the request can be told apart from the default that init()
        // sets.
        appLang().setValue(u"hi"_s);
        server.reply(
            "/api/v1/help/ask", 200,
            R"({"answer":"Use **Mark complete**.","sources":[{"id":"t1","title":"Lessons"},"x",{"id":"t2","title":"Sync"}]})");
        VeskHelp help(m_help.get());
        // A question of blanks is refused at once, before anything is sent.
        QVERIFY(!help.sendQuestion(u"   "_s));
        QVERIFY(server.requests().isEmpty());
        await(help.askTask(u"How do I finish a lesson?"_s));
        QCOMPARE(server.requests().size(), 1);
        const ScriptedServer::Request &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        // Compares the whole object, so an additional key in the request fails the test as well.
        QCOMPARE(sent, (QJsonObject{{u"app"_s, u"learning"_s},
                                    {u"question"_s, u"How do I finish a lesson?"_s},
                                    {u"lang"_s, u"hi"_s}}));
        QVERIFY(!help.asking());
        const QVariantMap entry = help.chat().first().toMap();
        // The markers for bold text are taken out, since the answer is shown as plain text.
        QCOMPARE(entry.value(u"answer"_s).toString(), u"Use Mark complete."_s);
        // The "x" between the two sources is no object and is skipped, as in a list of topics.
        QCOMPARE(ids(entry.value(u"sources"_s).toList()), (QStringList{u"t1"_s, u"t2"_s}));

        appLang().setValue(u"en"_s);
        server.reply("/api/v1/help/ask", 429, R"({"error":"slow down"})");
        await(help.askTask(u"Again?"_s));
        QCOMPARE(help.chat().first().toMap().value(u"answer"_s).toString(), kTooMany);
        // A question that failed stays in the chat with its error text as the answer.
        QCOMPARE(help.chat().size(), 2);

        // A limit worded as a page by something on the way is still a limit.
        server.reply("/api/v1/help/ask", ScriptedServer::Reply{429, "<h1>Too many</h1>", "text/html"});
        await(help.askTask(u"Once more?"_s));
        QCOMPARE(help.chat().first().toMap().value(u"answer"_s).toString(), kTooMany);

        server.reply("/api/v1/help/ask", 200, "not json");
        await(help.askTask(u"Broken?"_s));
        QCOMPARE(help.chat().first().toMap().value(u"answer"_s).toString(), kNoAnswer);

        // The chat belongs to the model, not to the client: after the change of client the first
        // question of this test is still there, as the last entry.
        help.setClient(use(u"http://127.0.0.1:%1"_s.arg(closedPort())));
        await(help.askTask(u"Offline?"_s));
        QCOMPARE(help.chat().first().toMap().value(u"answer"_s).toString(), kOffline);
        QCOMPARE(help.chat().last().toMap().value(u"question"_s).toString(), u"How do I finish a lesson?"_s);
    }

    void ticket_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::newRow("ok, number") << 200 << QByteArray(R"({"ok":true,"ticket_id":1042})")
                                    << u"Thank you — we will reply on your phone or email. Ticket no. 1042"_s;
        QTest::newRow("ok, text id") << 200 << QByteArray(R"({"ok":true,"ticket_id":"T-7"})")
                                     << u"Thank you — we will reply on your phone or email. Ticket no. T-7"_s;
        QTest::newRow("not ok") << 200 << QByteArray(R"({"ok":false})") << kNotSent;
        // "ok" must be the JSON value true. The text "true" does not count, even with a ticket
        // number beside it.
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true","ticket_id":1})") << kNotSent;
        // The limit has a message of its own; the other failures share one.
        QTest::newRow("limit") << 429 << QByteArray(R"({"error":"slow"})") << kTooMany;
        QTest::newRow("server error") << 500 << QByteArray(R"({"error":"x"})") << kNotSent;
        QTest::newRow("not json") << 200 << QByteArray("ok") << kNotSent;
    }
    void ticket() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        ScriptedServer server;
        use(server.base());
        server.reply("/api/v1/help/ticket", status, body);
        VeskHelp help(m_help.get());
        // The spy records what is emitted after it is made, so it has to exist before the task
        // starts.
        QSignalSpy snacks(&help, &VeskHelp::snack);
        await(help.contactTask(u" Asha "_s, u" 98765 "_s, u"  Cannot open lesson 3\n"_s));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), snack);
        // Blanks and line ends around the three fields are trimmed: "  Cannot open lesson 3\n"
        // arrives as "Cannot open lesson 3". A ticket carries no "lang", unlike a question.
        QCOMPARE(QJsonDocument::fromJson(server.requests().first().body).object(),
                 (QJsonObject{{u"app"_s, u"learning"_s},
                              {u"name"_s, u"Asha"_s},
                              {u"contact"_s, u"98765"_s},
                              {u"message"_s, u"Cannot open lesson 3"_s}}));
    }

    void ticketNotSent() {
        ScriptedServer server;
        use(server.base());
        VeskHelp help(m_help.get());
        QSignalSpy snacks(&help, &VeskHelp::snack);
        // A blank contact or a blank message is each enough to refuse the ticket, and each refusal
        // shows its own snack.
        QVERIFY(!help.contact(u"Asha"_s, u" "_s, u""_s));
        QVERIFY(!help.contact(u""_s, u"a@b.in"_s, u"  "_s));
        QCOMPARE(snacks.size(), 2);
        QCOMPARE(snacks.first().first().toString(), kSnackEmpty);
        QVERIFY(server.requests().isEmpty());

        help.setClient(use(u"http://127.0.0.1:%1"_s.arg(closedPort())));
        // The name may be left out: this attempt gets as far as sending and fails there, so the
        // snack is not the one for empty fields.
        await(help.contactTask(QString(), u"a@b.in"_s, u"Help"_s));
        QCOMPARE(snacks.last().first().toString(), kNotSent);
    }
    // The demo's help desk as the client uses it: topics, a sourced answer, a numbered ticket, its limit.
    void demoHelpDesk() {
        DemoService demo;
        QVERIFY(demo.start());
        use(demo.base());
        const std::optional<VeskHelpTopics> topics = await(m_help->refresh());
        QVERIFY(topics);
        // More than the six built-in topics, so the list must have come from the demo.
        QVERIFY(topics->size() > 6);

        const std::optional<QJsonObject> hindi =
            await(m_help->post(u"ask"_s, QJsonObject{{u"app"_s, u"learning"_s},
                                                     {u"question"_s, u"How do I get my certificate?"_s},
                                                     {u"lang"_s, u"hi"_s}}));
        QVERIFY(hindi);
        // post() puts the HTTP status under "_status" beside the keys of the reply itself.
        QCOMPARE(hindi->value(u"_status").toInt(), 200);
        const QJsonArray sources = hindi->value(u"sources").toArray();
        QVERIFY(!sources.isEmpty());
        QCOMPARE(sources.first().toObject().value(u"id").toString(), u"certificates"_s);
        // The question is English and the title Hindi: the language follows "lang", not the words
        // of the question.
        QCOMPARE(sources.first().toObject().value(u"title").toString(), u"प्रमाणपत्र"_s);

        appLang().setValue(u"en"_s);
        VeskHelp help(m_help.get());
        await(help.askTask(u"Can I study offline without internet?"_s));
        const QVariantMap entry = help.chat().first().toMap();
        QVERIFY(!entry.value(u"answer"_s).toString().isEmpty());
        QVERIFY(!entry.value(u"answer"_s).toString().contains(u"**"_s));
        // value(0) gives an empty string for an empty list, so the comparison fails cleanly where
        // first() would assert.
        QCOMPARE(ids(entry.value(u"sources"_s).toList()).value(0), u"offline"_s);

        QSignalSpy snacks(&help, &VeskHelp::snack);
        await(help.contactTask(u"Asha"_s, u"asha@example.in"_s, u"My quiz score is missing"_s));
        await(help.contactTask(QString(), u"98765 43210"_s, u"Second"_s));
        QCOMPARE(snacks.size(), 2);
        const QString thanks = u"Thank you — we will reply on your phone or email. Ticket no. "_s;
        // Tickets of a freshly started demo count up from 1001, so the second is 1002. An
        // additional ticket sent before these would shift both numbers.
        QCOMPARE(snacks.at(0).first().toString(), thanks + u"1001"_s);
        QCOMPARE(snacks.at(1).first().toString(), thanks + u"1002"_s);

        QNetworkAccessManager manager;
        // The manager is the parent of its replies. The reply is declared after it and therefore
        // deleted first; the other way round it would be deleted twice.
        std::unique_ptr<QNetworkReply> page(manager.get(QNetworkRequest(QUrl(m_help->webUrl()))));
        QTRY_VERIFY(page->isFinished());
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(page->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"text/html"_s));
        QVERIFY(page->readAll().contains("Certificates"));

        // The desk allows a run of requests per client, then answers 429 until a minute has passed.
        int status = 200;
        // The bound of 40 ends the loop if no limit ever comes, and the comparison below then
        // fails instead of the test hanging.
        for (int i = 0; i < 40 && status == 200; ++i) {
            const std::optional<QJsonObject> reply = await(
                m_help->post(u"ask"_s, QJsonObject{{u"app"_s, u"learning"_s}, {u"question"_s, u"quiz"_s}}));
            // A 429 is still a reply with a value; an empty optional would mean that the exchange
            // failed.
            QVERIFY(reply);
            status = reply->value(u"_status").toInt();
        }
        QCOMPARE(status, 429);
        await(help.askTask(u"One more?"_s));
        QCOMPARE(help.chat().first().toMap().value(u"answer"_s).toString(), kTooMany);
    }
};

// A QCoreApplication is enough, as the tests need an event loop for the network but no windows.
// The .moc file has to be included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVeskHelp)
#include "tst_vesk_help.moc"
