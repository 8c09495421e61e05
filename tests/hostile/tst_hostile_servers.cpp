// Every client of the app against servers that misbehave on purpose: bodies far beyond any
// real reply or without end, a body that drips, JSON that cannot be used, redirects that leave
// the origin, drop HTTPS or go round in circles, and certificates that must not be trusted.
// Each row names what the client must make of it; none may hang, fill the memory, or hand the
// bearer token to another site.

#include "api/api.h"
#include "api/client_io.h"
#include "family/vesk_content.h"
#include "family/vesk_registry.h"
#include "help/vesk_help.h"
#include "hostile_server.h"
#include "store/preferences.h"
#include "update_publisher.h"
#include "updates/vesk_update.h"
#include "updates/vesk_updater.h"
#include "views/pictures/pictures.h"
#include "wait.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Act = HostileServer::Act;
using Tls = HostileServer::Tls;

namespace {

// A new client needs a path in pathOf(), a good reply in goodActs(), a branch in fetch() and an
// entry in the list of hostile_data().
enum class Client { Service, Pictures, Registry, Content, Help, Update };

// The cases up to Loop change the reply to one path. The Tls ones leave every reply good and
// change the certificate, so that nothing else can decide the outcome.
enum class Case {
    Huge,
    Endless,
    Drip,
    DeepJson,
    InvalidUtf8,
    WrongTypes,
    OtherOrigin,
    SameOrigin,
    HttpsToHttp,
    Loop,
    TlsValid,
    TlsExpired,
    TlsOtherHost,
    TlsSelfSigned
};

// Equals 1 MiB: above every JSON body sent here, far below the floods.
constexpr qint64 kServiceMaxBytes = 1024 * 1024;
const QByteArray kToken = "hostile-test-token";
const QByteArray kArchive(300, 'u'); // never unpacked here: only fetched and checked

// Most clients build these paths from their base by themselves, so the two must agree. For
// pictures and updates fetch() puts the path into the URL it hands over.
QByteArray pathOf(Client client) {
    switch (client) {
    case Client::Service:
        return "/api/v1/learning/courses";
    case Client::Pictures:
        return "/pictures/cover.png";
    case Client::Registry:
        return "/static/vesk-apps.json";
    case Client::Content:
        return "/static/app-content/learning/manifest.json";
    case Client::Help:
        return "/api/v1/help/app/learning";
    case Client::Update:
        return "/updates/learning-429700.tar.gz";
    }
    return {};
}

// What a well-behaved server answers, for every path a client may ask for.
QHash<QByteArray, Act> goodActs() {
    // The manifest gives 22 bytes for greeting.json, which is the length of
    // {"greeting":"namaste"}. Change the two together.
    return {
        {pathOf(Client::Service), Act{.body = R"({"courses":[]})"}},
        {pathOf(Client::Pictures), Act{.body = "\x89PNG not really", .contentType = "image/png"}},
        {pathOf(Client::Registry),
         Act{.body = R"({"apps":[{"id":"khata","name":"Khata"},{"id":"learning","name":"Vu Viduraze"}]})"}},
        {pathOf(Client::Content),
         Act{.body = R"({"files":{"greeting.json":{"path":"files/greeting.json","bytes":22,"v":429700}}})"}},
        {"/static/app-content/learning/files/greeting.json", Act{.body = R"({"greeting":"namaste"})"}},
        {pathOf(Client::Help), Act{.body = R"({"topics":[{"id":"start","title":"Getting started"}]})"}},
        {pathOf(Client::Update), Act{.body = kArchive, .contentType = "application/gzip"}},
    };
}

// Has to run before a hostile act is set: the later act replaces the good one for its path, and
// the other paths stay good.
void serveGood(HostileServer &server) {
    const QHash<QByteArray, Act> acts = goodActs();
    for (auto it = acts.begin(); it != acts.end(); ++it) {
        server.act(it.key(), it.value());
    }
}

// Every bracket is closed, so the depth is the one thing wrong with it. At 200000 bytes it stays
// under the service's size limit and reaches the parser.
QByteArray deepJson() {
    return QByteArray(100000, '[') + QByteArray(100000, ']');
}

// What counts as data differs by client and is decided in fetch(). The reason stays empty for
// every client but the service's.
struct Outcome {
    bool gotData = false;
    QString reason; // the service client's reason for a failed exchange
};

} // namespace

class TestHostileServers : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Signs the offers and supplies the public key that checks them, so the signature of an offer
    // is right in every row.
    UpdatePublisher m_publisher;
    std::unique_ptr<HttpClient> m_client;
    std::unique_ptr<Preferences> m_prefs;
    const PrefsSource m_store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };
    // Pictures come from the network only: no store to fall back on.
    const PrefsSource m_noStore = []() -> QCoro::Task<Preferences *> {
        // The co_return below is not reached, but it makes the lambda a coroutine: the exception
        // is thrown to whoever awaits the task, not at the call.
        throw std::runtime_error("no store");
        co_return nullptr;
    };

    // Runs the ordinary fetch of one client and reduces the result to an Outcome. The base is
    // taken by value, so the coroutine frame owns it across suspensions.
    QCoro::Task<Outcome> fetch(Client client, QString base) {
        Outcome out;
        switch (client) {
        case Client::Service: {
            Api api(m_client.get(), base, Api::Limits{1s, 1s, kServiceMaxBytes, kServiceMaxBytes});
            // Of the clients built here this one alone is given the token, which is why hostile()
            // looks for it on both servers.
            api.setToken(QString::fromLatin1(kToken));
            try {
                const QString path = QString::fromLatin1(pathOf(client));
                const QJsonObject value = co_await api.get(path);
                // An empty object counts as no data. The good body passes through its key
                // "courses", although the list under it is empty.
                out.gotData = !value.isEmpty();
            } catch (const std::exception &error) {
                out.reason = networkReason(error);
            }
            break;
        }
        case Client::Pictures: {
            const QString url = base + QString::fromLatin1(pathOf(client));
            // The good body is no real picture, so this checks that the bytes arrive, not that
            // they can be decoded.
            out.gotData = (co_await Pictures::load(url, m_noStore)).has_value();
            break;
        }
        case Client::Registry: {
            VeskRegistry registry(m_client.get(), base, m_store, {1s});
            out.gotData = co_await registry.fetch();
            break;
        }
        case Client::Content: {
            VeskContentRefresher content(m_client.get(), base, m_store, {1s, 1s});
            // Zero also results when the saved versions are up to date, so init() has to clear
            // them before each row.
            out.gotData = co_await content.refresh() > 0;
            break;
        }
        case Client::Help: {
            VeskHelpClient help(m_client.get(), base, m_store, {1s, 1s});
            out.gotData = (co_await help.refresh()).has_value();
            break;
        }
        case Client::Update: {
            VeskUpdate offer;
            offer.app.id = u"learning"_s;
            // Any build above the running one makes the offer an update. Size, hash and signature
            // below all fit kArchive, so a failure is due to the transfer.
            offer.build = appBuild + 95;
            offer.size = kArchive.size();
            offer.url = base + QString::fromLatin1(pathOf(client));
            offer.sha256 = sha256Hex(kArchive);
            offer.signature = m_publisher.sign(offer.app.id, offer.build, offer.size, offer.sha256);
            offer.platform = veskPlatform();
            // 300 bytes at 100 bytes a second at the least: three seconds past the first byte.
            VeskRegistry registry(m_client.get(), base, m_store);
            // The exit callback does nothing, so an updater that calls it does not end the test
            // process.
            VeskUpdater updater(m_client.get(), &registry,
                                {.prefs = m_store,
                                 .publicKey = m_publisher.publicKey(),
                                 .firstResponse = 1s,
                                 .idle = 1s,
                                 .minBytesPerSecond = 100,
                                 .exit = [] {}});
            out.gotData = (co_await updater.download(offer)).has_value();
            break;
        }
        }
        co_return out;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Temporary files then go into m_tmp and are removed along with it.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        // With the authority trusted, the valid certificate is accepted. The "tls valid" rows
        // thereby show that the other Tls rows fail for their certificate and not for using TLS.
        HostileServer::trustTestAuthority();
        m_client = makeClient(1s);
        m_prefs = std::make_unique<Preferences>(m_tmp.filePath(u"prefs.sqlite"_s));
        Pictures::setLimit(1s);
    }

    void init() {
        // A picture remembered from an earlier row could be returned without a request.
        Pictures::forgetMemory();
        // If greeting.json were still noted at version 429700, the next good manifest would bring
        // nothing new and its row would fail.
        await(VeskContentRefresher::saveVersions(m_store, {}));
        // The archive of a successful row would otherwise be found by the check at the end of a
        // later, failing one.
        QDir(VeskUpdater::updatesDir()).removeRecursively();
    }

    void hostile_data() {
        QTest::addColumn<Client>("client");
        QTest::addColumn<Case>("hostile");
        QTest::addColumn<bool>("gotData");
        const QList<QPair<const char *, Client>> clients{
            {"service", Client::Service}, {"pictures", Client::Pictures}, {"registry", Client::Registry},
            {"content", Client::Content}, {"help", Client::Help},         {"update", Client::Update}};
        const QList<QPair<const char *, Case>> transport{{"huge", Case::Huge},
                                                         {"endless", Case::Endless},
                                                         {"drip", Case::Drip},
                                                         {"redirect to another origin", Case::OtherOrigin},
                                                         {"redirect within the origin", Case::SameOrigin},
                                                         {"redirect from https to http", Case::HttpsToHttp},
                                                         {"redirect loop", Case::Loop},
                                                         {"tls valid", Case::TlsValid},
                                                         {"tls expired", Case::TlsExpired},
                                                         {"tls other host", Case::TlsOtherHost},
                                                         {"tls self-signed", Case::TlsSelfSigned}};
        // What each client makes of a case; the rest of the table gives nothing.
        const auto expected = [](Client client, Case hostile) {
            // TlsValid and SameOrigin are the controls: they must give data, or a client that
            // refused everything would pass the rest of the table.
            switch (hostile) {
            case Case::TlsValid:
            case Case::SameOrigin:
                return true;
            case Case::OtherOrigin:
                // Followed without credentials; the service client's carry the token, so not at all.
                return client != Client::Service;
            case Case::WrongTypes:
                // The service's views read any value forgivingly; the family's lists need lists.
                return client == Client::Service;
            default:
                return false;
            }
        };
        // Eleven transport cases for six clients make 66 rows, and three JSON cases for the four
        // JSON clients add 12: 78 in all.
        for (const auto &[clientName, client] : clients) {
            for (const auto &[caseName, hostile] : transport) {
                QTest::addRow("%s: %s", clientName, caseName)
                    << client << hostile << expected(client, hostile);
            }
            if (client == Client::Pictures || client == Client::Update) {
                continue; // not JSON: the signature or the picture decoder judges their bytes
            }
            for (const auto &[caseName, hostile] :
                 QList<QPair<const char *, Case>>{{"deep JSON", Case::DeepJson},
                                                  {"invalid UTF-8", Case::InvalidUtf8},
                                                  {"wrong types", Case::WrongTypes}}) {
                QTest::addRow("%s: %s", clientName, caseName)
                    << client << hostile << expected(client, hostile);
            }
        }
    }

    void hostile() {
        QFETCH(Client, client);
        QFETCH(Case, hostile);
        QFETCH(bool, gotData);

        // The redirect away from HTTPS needs a valid certificate, or the handshake would fail
        // before the redirect could be sent.
        const Tls tls = hostile == Case::HttpsToHttp || hostile == Case::TlsValid ? Tls::Valid
                        : hostile == Case::TlsExpired                             ? Tls::Expired
                        : hostile == Case::TlsOtherHost                           ? Tls::OtherHost
                        : hostile == Case::TlsSelfSigned                          ? Tls::SelfSigned
                                                                                  : Tls::None;
        HostileServer server(tls);
        // A second server has a port of its own, which makes it another origin, and it speaks
        // plain HTTP in every row.
        HostileServer other;
        serveGood(server);
        // The target of a redirect answers well, so following a forbidden one would give data and
        // fail the row instead of going unnoticed.
        serveGood(other);
        const QByteArray path = pathOf(client);
        switch (hostile) {
        case Case::Huge:
            server.act(path, Act{.kind = Act::Kind::Flood, .floodBytes = 300LL * 1024 * 1024});
            break;
        case Case::Endless:
            // With no length announced the client cannot refuse by the header and has to count
            // what arrives.
            server.act(path, Act{.kind = Act::Kind::Flood, .floodBytes = -1, .announceLength = false});
            break;
        case Case::Drip: {
            // A good body, a byte at a time: each byte comes well inside any idle limit.
            Act drip;
            // A byte every 150 ms keeps within the idle limits of one second, but the 300 bytes of
            // the archive would take 45 seconds and the 47 bytes of JSON about 7. A limit on the
            // whole transfer or on its speed has to end it.
            drip.kind = Act::Kind::Drip;
            drip.dripMs = 150;
            drip.body = client == Client::Update
                            ? kArchive
                            : QByteArray(R"({"courses":[],"apps":[],"topics":[],"files":{}})");
            server.act(path, drip);
            break;
        }
        case Case::DeepJson:
            server.act(path, Act{.body = deepJson()});
            break;
        case Case::InvalidUtf8:
            // The text breaks UTF-8 in three ways: bytes that cannot occur at all, a lead byte
            // with nothing after it, and an encoded surrogate. One body serves all JSON clients,
            // each reading its own key.
            server.act(
                path,
                Act{.body =
                        "{\"apps\":[{\"id\":\"\xff\xfe\",\"name\":\"\xc3\"}],\"topics\":[{\"id\":\"\xff\"}],"
                        "\"courses\":\"\xed\xa0\x80\"}"});
            break;
        case Case::WrongTypes:
            // Valid JSON in which each value has the wrong kind: an object for a list, a text, a
            // list for an object, and a number.
            server.act(path,
                       Act{.body = R"({"apps":{"id":5},"topics":"none","files":[1,true,null],"courses":7})"});
            break;
        case Case::OtherOrigin:
            server.act(
                path,
                Act{.kind = Act::Kind::Redirect, .status = 302, .location = other.base().toUtf8() + path});
            break;
        case Case::SameOrigin:
            server.act(path, Act{.kind = Act::Kind::Redirect, .status = 301, .location = "/moved" + path});
            // The new path is registered as well, so that following the redirect gives the good
            // reply and not an error for an unknown path.
            server.act("/moved" + path, goodActs().value(path));
            break;
        case Case::HttpsToHttp:
            server.act(
                path,
                Act{.kind = Act::Kind::Redirect, .status = 302, .location = other.base().toUtf8() + path});
            break;
        case Case::Loop:
            // The path redirects to itself, so the client must stop by counting hops or by its
            // time limit.
            server.act(path, Act{.kind = Act::Kind::Redirect, .status = 307, .location = path});
            break;
        default:
            break;
        }

        const Outcome outcome = await(fetch(client, server.base()));
        QCOMPARE(outcome.gotData, gotData);

        // The token goes to the service's own origin and nowhere else.
        if (client == Client::Service && !server.seen().isEmpty()) {
            // The condition above allows for no request at all: a refused certificate ends the
            // exchange before one is sent.
            QVERIFY(server.seen().first().hasHeader("Authorization"));
        }
        for (const HostileServer::Seen &seen : other.seen()) {
            QVERIFY2(!seen.hasHeader("Authorization"), seen.path.constData());
        }
        if (hostile == Case::HttpsToHttp) {
            // Looks at the requests and not just at the missing data: the plain server must not
            // even be asked.
            QVERIFY(other.seen().isEmpty());
        }
        if (client == Client::Service && !gotData && hostile != Case::WrongTypes) {
            // Deep JSON and invalid UTF-8 may leave the reason empty, because the exchange itself
            // succeeded and the body alone was unusable.
            QVERIFY(!outcome.reason.isEmpty() || hostile == Case::DeepJson || hostile == Case::InvalidUtf8);
        }
        if (client == Client::Service && (hostile == Case::TlsExpired || hostile == Case::TlsOtherHost ||
                                          hostile == Case::TlsSelfSigned)) {
            // The text is compared exactly, so a certificate failure must not be reported as some
            // other network error.
            QCOMPARE(outcome.reason, u"secure connection (certificate) failed"_s);
        }
        // Floods are cut near their limit, not read to the end.
        QVERIFY2(server.bytesSent() < 64LL * 1024 * 1024, QByteArray::number(server.bytesSent()).constData());
        if (client == Client::Update && !gotData) {
            // A download that fails must also remove the part it had already written.
            QVERIFY(QDir(VeskUpdater::updatesDir()).entryList(QDir::Files).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileServers)
#include "tst_hostile_servers.moc"
