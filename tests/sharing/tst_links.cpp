/*
 * Checks what Links does with an address through two counters: the launcher's `opened` list grows
 * when the address is handed over, and `SnackChannel::snack` fires when it is turned down. Each
 * test builds its own launcher, channel and Links, awaits the call, then compares both counts, so
 * a link dropped without a message fails the test just as one wrongly opened does.
 */
#include "api/api.h"
#include "api/models.h"
#include "platform/url_launcher.h"
#include "sharing/links.h"
#include "utils/snack_channel.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Takes every address it is given, and records it.
class Launcher : public UrlLauncher {
public:
    // Answers true every time, so a message seen in these tests cannot come from a launcher that
    // failed.
    QCoro::Task<bool> open(QUrl url) override {
        opened << url.toString();
        co_return true;
    }
    QStringList opened;
};

const QString kCouldNot = u"Could not open the link."_s;
} // namespace

class TestLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Addresses come from the service's data: only web, mail and phone ones reach the system.
    void openLinkHandsOnlySafeSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://learn.example.org/a?b=1"_s << true;
        // The scheme must be accepted whatever its case; only the number of openings is checked,
        // not the spelling that arrives.
        QTest::newRow("http, upper case") << u"HTTP://example.org"_s << true;
        QTest::newRow("mailto") << u"mailto:help@example.org"_s << true;
        QTest::newRow("tel") << u"tel:+919826012345"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("unc path") << u"\\\\server\\share\\run.exe"_s << false;
        QTest::newRow("smb") << u"smb://server/share"_s << false;
        QTest::newRow("custom handler") << u"vesk-bolo://open?x=1"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        // The scheme is an allowed one but no `//host` follows, so a check of the scheme alone
        // would let this through.
        QTest::newRow("http without host") << u"http:relative"_s << false;
        QTest::newRow("relative") << u"/static/a.pdf"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }
    void openLinkHandsOnlySafeSchemes() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        Launcher launcher;
        SnackChannel snacks{nullptr};
        Links links(&launcher, &snacks);
        QObject view;
        QSignalSpy snack(&snacks, &SnackChannel::snack);
        await(links.openLink(&view, url));
        QCOMPARE(launcher.opened.size(), opens ? 1 : 0);
        QCOMPARE(snack.size(), opens ? 0 : 1);
        if (!opens) {
            QCOMPARE(snack.first().at(1).toString(), kCouldNot);
        }
    }

    // Until the family registry is known, every support item opens its link, made absolute.
    void supportItemOpensItsLink() {
        Launcher launcher;
        SnackChannel snacks{nullptr};
        Links links(&launcher, &snacks);
        QObject view;
        QSignalSpy snack(&snacks, &SnackChannel::snack);
        auto client = makeClient();
        Api api(client.get(), u"https://learn.example.org"_s);
        const auto item = [](const char *json) {
            return SupportItem(QJsonDocument::fromJson(QByteArray(json)).object());
        };
        await(links.openSupportItem(
            &view, item("{\"kind\":\"app\",\"app\":\"bolo\",\"url\":\"/apps/bolo/\"}"), &api));
        // The C++ text `\\/` is `\/` in JSON, an escape that parses to a plain slash.
        await(links.openSupportItem(
            &view, item("{\"kind\":\"link\",\"url\":\"https:\\/\\/example.org/guide\"}"), &api));
        // The path `/apps/bolo/` is joined to the base given to Api, while the address that is
        // already absolute goes out unchanged.
        QCOMPARE(launcher.opened,
                 QStringList({u"https://learn.example.org/apps/bolo/"_s, u"https://example.org/guide"_s}));
        QCOMPARE(snack.size(), 0);

        await(links.openSupportItem(&view, item("{\"kind\":\"app\",\"app\":\"bolo\"}"),
                                    &api)); // an app with no link
        // The list is kept across all three calls, so a size still at 2 means this item opened
        // nothing.
        QCOMPARE(launcher.opened.size(), 2);
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().at(1).toString(), kCouldNot);
    }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
