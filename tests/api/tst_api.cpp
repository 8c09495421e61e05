/*
 * Tests the Api class from address joining and reply decoding up to real exchanges with local
 * servers. The first two tests are table-driven and need no network; the later ones run a
 * scripted, silent or raw server, wait for the coroutine with await() and check either the value
 * or the exception it throws. An answered refusal must arrive as ApiException, while a reply that
 * never came whole must arrive as TransportError. The tests share one HTTP client but build their
 * own Api objects, so a token set in one does not reach another.
 */
#include "api/api.h"
#include "scripted_server.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSslConfiguration>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Text that is not a JSON object, broken or a list, gives an empty object, so such a case can be
// written as "{}" in the tables.
QJsonObject json(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestApi : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpClient> m_client = makeClient();

private Q_SLOTS:
    // Full http and https addresses pass through and an empty path stays empty. Others are joined
    // to the base with one slash, whether or not they bring their own.
    void absJoinsPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("https") << u"https://cdn.example/a.png"_s << u"https://cdn.example/a.png"_s;
        QTest::newRow("http") << u"http://x/y"_s << u"http://x/y"_s;
        QTest::newRow("leading slash") << u"/api/v1/x?y=1"_s << u"https://svc.example/api/v1/x?y=1"_s;
        QTest::newRow("no leading slash") << u"api/v1/x?y=1"_s << u"https://svc.example/api/v1/x?y=1"_s;
    }
    void absJoinsPaths() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Api api(m_client.get(), u"https://svc.example"_s);
        QCOMPARE(api.abs(path), expected);
    }

    // For a row with a message, value is the body the exception must carry; for a row without one,
    // it is the object that must be returned.
    void decode_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // empty: no exception
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("ok object") << 200 << QByteArray(R"({"a":1})") << u""_s << QByteArray(R"({"a":1})");
        // A successful reply that is not an object decodes to an empty object instead of throwing,
        // as does the empty 204 reply in the next row.
        QTest::newRow("ok list") << 200 << QByteArray("[1,2]") << u""_s << QByteArray("{}");
        QTest::newRow("ok not json") << 204 << QByteArray("") << u""_s << QByteArray("{}");
        QTest::newRow("detail only") << 404 << QByteArray(R"({"detail":"Not here"})") << u"Not here"_s
                                     << QByteArray(R"({"detail":"Not here"})");
        QTest::newRow("error wins") << 400 << QByteArray(R"({"error":"Bad","detail":"d"})") << u"Bad"_s
                                    << QByteArray(R"({"error":"Bad","detail":"d"})");
        // A null error counts as absent, so the message falls back to detail.
        QTest::newRow("null error") << 400 << QByteArray(R"({"error":null,"detail":"d"})") << u"d"_s
                                    << QByteArray(R"({"error":null,"detail":"d"})");
        // An error that is not a string is still shown, as its text: 7 becomes "7".
        QTest::newRow("number error")
            << 422 << QByteArray(R"({"error":7})") << u"7"_s << QByteArray(R"({"error":7})");
        // With no JSON to take a message from, the message is a general sentence holding the
        // status, and the body is an empty object.
        QTest::newRow("html") << 500 << QByteArray("<html>oops</html>") << u"Something went wrong (500)."_s
                              << QByteArray("{}");
        QTest::newRow("bad utf8") << 502 << QByteArray("\xff\xfe{") << u"Something went wrong (502)."_s
                                  << QByteArray("{}");
    }
    void decode() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QByteArray, value);
        if (message.isEmpty()) {
            QCOMPARE(Api::_decode(status, body), json(value));
            return;
        }
        try {
            Api::_decode(status, body);
            QFAIL("no exception");
        } catch (const ApiException &e) {
            QCOMPARE(e.status, status);
            QCOMPARE(e.message, message);
            QCOMPARE(e.body, json(value));
        }
    }

    // The requests are made first and checked together afterwards, so the indexes into seen follow
    // the order of the calls: the get, the post without a body, the post with one.
    void requestsCarryHeadersAndBody() {
        ScriptedServer server;
        server.reply("/a", 200, R"({"ok":true})");
        Api api(m_client.get(), server.base());
        QCOMPARE(await(api.get(u"/a"_s)), json(R"({"ok":true})"));
        // Set between the calls so that one Api shows both cases: no Authorization header before,
        // a Bearer header after.
        api.setToken(u"tok-1"_s);
        // The path has no leading slash here but must reach the same "/a" reply.
        QCOMPARE(await(api.post(u"a"_s)), json(R"({"ok":true})"));
        await(api.post(u"/a"_s, QJsonObject{{u"name"_s, u"आशा"_s}}));

        const auto &seen = server.requests();
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].method, "GET");
        QCOMPARE(seen[0].header("Accept"), "application/json");
        QVERIFY(!seen[0].hasHeader("Authorization")); // absent, not empty
        QCOMPARE(seen[1].method, "POST");
        QCOMPARE(seen[1].header("Authorization"), "Bearer tok-1");
        QCOMPARE(seen[1].header("Content-Type"), "application/json; charset=utf-8");
        // A post without an argument still sends an empty JSON object, not an empty body.
        QCOMPARE(seen[1].body, "{}");
        // The Devanagari name must survive the trip as UTF-8; comparing the parsed value leaves
        // the JSON spacing and escaping free.
        QCOMPARE(QJsonDocument::fromJson(seen[2].body).object().value(u"name").toString(), u"आशा"_s);
    }

    void refusalsBecomeApiException() {
        ScriptedServer server;
        server.reply("/gone", 404, R"({"detail":"Course not found."})");
        server.reply("/pdf", 403, R"({"error":"Finish the worksheet first."})");
        server.reply("/file.pdf", ScriptedServer::Reply{200, "%PDF-1.4 raw", "application/pdf"});
        Api api(m_client.get(), server.base());
        try {
            await(api.get(u"/gone"_s));
            QFAIL("no exception");
        } catch (const ApiException &e) {
            QCOMPARE(e.status, 404);
            QCOMPARE(e.message, u"Course not found."_s);
        }
        try {
            // getBytes() returns raw data on success, yet a refusal must still be decoded for its
            // message.
            await(api.getBytes(u"/pdf"_s));
            QFAIL("no exception");
        } catch (const ApiException &e) {
            QCOMPARE(e.status, 403);
            QCOMPARE(e.message, u"Finish the worksheet first."_s);
        }
        QCOMPARE(await(api.getBytes(u"/file.pdf"_s)), "%PDF-1.4 raw");
    }

    void transportFailures() {
        SilentServer silent;
        // Short limits keep the test quick, as the silent server never answers and both calls have
        // to run into them.
        Api slow(m_client.get(), silent.base(), Api::Limits{300ms, 300ms});
        for (auto call : {0, 1}) {
            try {
                // The casts to void give both branches one type; get() yields a JSON object and
                // getBytes() a byte array, which the conditional operator could not combine.
                call == 0 ? (void)await(slow.get(u"/x"_s)) : (void)await(slow.getBytes(u"/x"_s));
                QFAIL("no exception");
            } catch (const TransportError &e) {
                QCOMPARE(e.kind(), TransportError::Kind::Timeout);
                QVERIFY(!networkReason(e).isEmpty());
            }
        }

        // Nothing listens on this port, so the connection is refused at once: a Socket failure,
        // not a Timeout.
        Api refused(m_client.get(), u"http://127.0.0.1:"_s + QString::number(closedPort()));
        try {
            await(refused.post(u"/x"_s));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Socket);
            QCOMPARE(networkReason(e), u"Connection refused"_s);
        }
    }

    void untrustedCertificateIsATlsFailure() {
        ScriptedServer server(true);
        // Checked first, because a server that failed to start would also make the call throw, but
        // for another reason.
        QVERIFY(server.listening());
        server.reply("/a", 200, "{}");
        Api api(m_client.get(), server.base());
        try {
            await(api.get(u"/a"_s));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(networkReason(e), u"secure connection (certificate) failed"_s);
        }
        // The handshake must fail before any request is sent, so the server has seen no path,
        // header or token.
        QVERIFY(server.requests().isEmpty());
    }

    // A status line whose body never arrives whole is no reply: its partial body must not read
    // as the service's answer (a half catalogue would decode to the empty object).
    void cutOffReplyIsATransportError_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("reset");
        // Promises 1000 bytes but sends the 12 of {"courses":[ before the connection ends.
        const QByteArray shortBody = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Content-Length: 1000\r\n\r\n{\"courses\":[";
        QTest::newRow("closed before the length") << shortBody << false;
        QTest::newRow("reset before the length") << shortBody << true;
        // Even with a 403 status line, a body cut after 5 of its 500 bytes must give
        // TransportError, not ApiException.
        QTest::newRow("refusal cut off")
            << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 500\r\n\r\n{\"err") << false;
    }
    void cutOffReplyIsATransportError() {
        QFETCH(QByteArray, response);
        QFETCH(bool, reset);
        RawServer server(response, reset ? RawServer::End::Reset : RawServer::End::Close);
        Api api(m_client.get(), server.base());
        QVERIFY_THROWS_EXCEPTION(TransportError, await(api.getBytes(u"/file.pdf"_s)));
        QVERIFY_THROWS_EXCEPTION(TransportError, await(api.get(u"/api/v1/learning/courses"_s)));

        // A reply that ends where its length says is whole, even when the server closes after it.
        RawServer whole("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n{\"a\":12}");
        Api wholeApi(m_client.get(), whole.base());
        // The body {"a":12} is exactly the 8 bytes announced, so the close that follows is no
        // error.
        QCOMPARE(await(wholeApi.get(u"/x"_s)), json(R"({"a":12})"));
    }

    // The connection limit covers connecting only: a slow answer on a good connection is the
    // request limit's business, and a handshake that never finishes is the connection limit's.
    void connectionLimitCoversConnectingOnly() {
        ScriptedServer server(true);
        QVERIFY(server.listening());
        server.reply("/slow", 200, R"({"ok":true})");
        // 700 ms lies between the client's 300 ms connection limit and the 5 s request limits, so
        // the call succeeds only if waiting for the answer does not count as connecting.
        server.delay("/slow", 700);
        const QSslCertificate trusted = server.certificate();
        HttpClient client(
            [trusted] {
                QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
                // Without the test server's certificate the handshake would fail and the slow
                // answer would never be reached.
                ssl.addCaCertificate(trusted);
                return ssl;
            },
            300ms);
        Api api(&client, server.base(), Api::Limits{5s, 5s});
        QCOMPARE(await(api.get(u"/slow"_s)), json(R"({"ok":true})"));

        SilentServer silent; // takes the connection, never says a word of TLS
        Api stuck(&client, u"https://127.0.0.1:"_s + QString::number(silent.serverPort()),
                  Api::Limits{5s, 5s});
        try {
            await(stuck.get(u"/x"_s));
            QFAIL("no exception");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::Timeout);
            // The kind alone would also fit a request that ran out of time; the start of the
            // message shows that the connection limit ended it.
            QVERIFY2(e.message().startsWith(u"could not connect"), qPrintable(e.message()));
        }
    }

    // Covers both sides of the cut: 200 characters are shortened to 160, and exactly 160 stay
    // whole.
    void reasonOfOtherErrorsIsCut() {
        const std::runtime_error longError(std::string(200, 'x'));
        QCOMPARE(networkReason(longError), QString(160, u'x'));
        const std::runtime_error shortError(std::string(160, 'y'));
        QCOMPARE(networkReason(shortError), QString(160, u'y'));
    }

    // Looks for the two names among the client's roots; it does not require that they are the only
    // ones.
    void clientTrustsTheTwoRoots() {
        QStringList names;
        for (const QSslCertificate &cert : m_client->ssl().caCertificates()) {
            names += cert.subjectInfo(QSslCertificate::CommonName);
        }
        QVERIFY(names.contains(u"ISRG Root X1"_s));
        QVERIFY(names.contains(u"ISRG Root X2"_s));
    }
};

// Network replies need an event loop but no window, so a core application is enough. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
