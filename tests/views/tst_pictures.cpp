/*
 * Exercises picture loading from end to end against local servers: an address is looked up in
 * memory, then in the preferences store, then on the network, and the bytes are decoded separately
 * into an image. The tests tell these sources apart by counting requests, reading the store's keys
 * and using a port where nothing answers. Memory is shared by the whole process, so it is cleared
 * and a new store made before each test.
 */
#include "scripted_server.h"
#include "store/preferences.h"
#include "views/pictures/net_picture_provider.h"
#include "views/pictures/pictures.h"
#include "wait.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Its 32 by 14 shape gives the decoding test a ratio to scale by.
const QByteArray kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="14"><rect width="32" height="14" fill="#B6F23D"/></svg>)";

// Encodes a red 8 by 4 image in memory, so the tests need no picture file; the size is checked
// again after decoding.
QByteArray png() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    // Reads m_prefs when the task runs, so it follows the store that init swaps in. Kept as a
    // member because a coroutine lambda's captures live in the lambda object, which has to outlast
    // the task.
    const PrefsSource m_store = [this]() -> QCoro::Task<Preferences *> { co_return m_prefs.get(); };

private Q_SLOTS:
    void init() {
        // Qt Test calls init before every test function and data row; the time in the name gives
        // each a store file of its own, which the checks for an empty store rely on.
        m_prefs = std::make_unique<Preferences>(
            m_dir.filePath(u"p%1.sqlite"_s.arg(QDateTime::currentMSecsSinceEpoch())));
        Pictures::forgetMemory();
    }

    void svgDetection_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("svg");
        QTest::newRow("svg") << u"https://x/a.svg"_s << true;
        QTest::newRow("upper case") << u"https://x/A.SVG"_s << true;
        QTest::newRow("query after") << u"https://x/a.svg?v=2"_s << true;
        // Only the end of the path counts, not what the query or fragment ends in.
        QTest::newRow("only the query") << u"https://x/a.png?f=b.svg"_s << false;
        QTest::newRow("fragment") << u"https://x/a.png#b.svg"_s << false;
        QTest::newRow("png") << u"https://x/a.png"_s << false;
        // The bracket of the IPv6 host is never closed, so the address does not parse and counts
        // as not SVG.
        QTest::newRow("not a url") << u"http://[::1"_s << false;
    }
    void svgDetection() {
        QFETCH(QString, url);
        QFETCH(bool, svg);
        QCOMPARE(Pictures::_svg(url), svg);
    }

    // A picture whose connection breaks off is not a picture: nothing is kept of it.
    void cutOffPictureLeavesNothing() {
        // The body sent is a complete small PNG, far short of the 4000 bytes announced, so only
        // the missing length can give the break away.
        RawServer server("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 4000\r\n\r\n" +
                         png());
        const QString url = server.base() + u"/cover.png"_s;
        QCOMPARE(await(Pictures::load(url, m_store)), std::nullopt);
        QVERIFY(!Pictures::cached(url).has_value());
        QVERIFY(m_prefs->allKeys().isEmpty());
    }

    // Up to 600 KiB a picture is kept on the device; above, in memory only.
    void storeSizeBoundary() {
        ScriptedServer server;
        // The bodies are plain letters, not images: load hands over bytes without decoding them,
        // and only their number matters here.
        server.reply("/exact.png",
                     ScriptedServer::Reply{200, QByteArray(Pictures::kMaxStored, 'x'), "image/png"});
        server.reply("/over.png",
                     ScriptedServer::Reply{200, QByteArray(Pictures::kMaxStored + 1, 'y'), "image/png"});
        const QString exact = server.base() + u"/exact.png"_s;
        const QString over = server.base() + u"/over.png"_s;
        QCOMPARE(await(Pictures::load(exact, m_store))->size(), Pictures::kMaxStored);
        QCOMPARE(await(Pictures::load(over, m_store))->size(), Pictures::kMaxStored + 1);
        QVERIFY(m_prefs->readString(u"lr.img."_s + exact).has_value());
        QVERIFY(!m_prefs->readString(u"lr.img."_s + over).has_value());
        // A second load of either is served from memory.
        await(Pictures::load(exact, m_store));
        // This one has no stored copy, so without a new request its bytes can only come from
        // memory.
        await(Pictures::load(over, m_store));
        // Four loads, one request for each address.
        QCOMPARE(server.requests().size(), 2);
    }

    void failuresLeaveNothingBehind() {
        ScriptedServer server;
        server.reply("/gone.png", 404, "{}");
        const QString gone = server.base() + u"/gone.png"_s;
        QVERIFY(!await(Pictures::load(gone, m_store)).has_value());
        QVERIFY(!Pictures::cached(gone).has_value());
        QVERIFY(m_prefs->allKeys().isEmpty());
        QVERIFY(!await(Pictures::load(gone, m_store)).has_value());
        QCOMPARE(server.requests().size(), 2); // failures are not remembered
    }

    void offlineStartShowsStoredPicture() {
        // Nothing listens on this port, so a picture that loads must have come from the store.
        const QString url = u"http://127.0.0.1:"_s + QString::number(closedPort()) + u"/cover.png"_s;
        // Stored pictures are base64 text under "lr.img." followed by the full address.
        m_prefs->writeString(u"lr.img."_s + url, QString::fromLatin1(png().toBase64()));
        const auto bytes = await(Pictures::load(url, m_store));
        QVERIFY(bytes.has_value());
        // With no size asked for, the image keeps its own 8 by 4.
        QCOMPARE(NetPictureProvider::decode(url, *bytes, {}).size(), QSize(8, 4));
        // A bad stored entry falls through to the network, which is down here.
        m_prefs->writeString(u"lr.img."_s + url + u"2"_s, u"***"_s);
        // The added "2" makes a new address, so the picture already loaded cannot answer for it.
        QVERIFY(!await(Pictures::load(url + u"2"_s, m_store)).has_value());
    }

    void decodesRasterAndSvg() {
        // A height of 0 is worked out from the width: 64 is twice 32, so 14 becomes 28.
        QCOMPARE(NetPictureProvider::decode(u"http://x/a.svg"_s, kSvg, QSize(64, 0)).size(), QSize(64, 28));
        QVERIFY(!NetPictureProvider::decode(u"http://x/a.png"_s, png(), {}).isNull());
        QVERIFY(NetPictureProvider::decode(u"http://x/a.svg"_s, "not svg", {}).isNull());
        QVERIFY(NetPictureProvider::decode(u"http://x/a.png"_s, "not png", {}).isNull());
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
