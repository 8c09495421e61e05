// The certificate screen's rules without a window: the face each answer of a loopback service
// gives, the check link made absolute on the service, the shared text, the tier line, the issue
// date in Indian Standard Time, and the error texts (translated).

#include "api/models.h"
#include "device.h"
#include "i18n/i18n.h"
#include "screens/certificate_sheet.h"
#include "scripted_server.h"
#include "store/pending.h"
#include "store/saved_language.h"
#include "wait.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A typing error in a literal stops the run here. Otherwise it would become an empty object, and
// the test would quietly check the defaults.
QJsonObject json(const QByteArray &text) {
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad JSON in the test: %s", text.constData());
    }
    return object;
}

Certificate certificate(const QByteArray &text) {
    return fromJson<Certificate>(json(text));
}

// The service's answers: the certificate, or why it is not earned (no reason when null).
QByteArray earned(const QJsonObject &certificate) {
    return QJsonDocument(QJsonObject{{u"earned"_s, true}, {u"certificate"_s, certificate}}).toJson();
}
// A null `reason` leaves the key out, while an empty one would be sent as an empty text.
QByteArray notEarned(const QString &reason) {
    QJsonObject answer{{u"earned"_s, false}};
    if (!reason.isNull()) {
        answer.insert(u"reason"_s, reason);
    }
    return QJsonDocument(answer).toJson();
}
} // namespace

class TestCertificateSheet : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    // Needs the server's address, so it has to stay declared after m_server.
    Device m_device{m_server.base()};
    int m_course = 0;

    // Loads `sheet` on the device's store for a course of its own (nothing of it saved on the
    // device yet), whose certificate the service answers with `status` and `reply`; status 0
    // breaks off, as a network failure.
    void load(CertificateSheet &sheet, int status, const QByteArray &reply) {
        // The first load asks for course 1, the next for course 2. A repeated number could find an
        // earlier answer saved on the device, and the offline rows would no longer start from
        // nothing.
        const int course = ++m_course;
        const QByteArray path = "/api/v1/learning/certificate/" + QByteArray::number(course);
        if (status == 0) {
            m_server.breakOff(path);
        } else {
            m_server.reply(path, status, reply);
        }
        sheet.setLearning(m_device.learning.get());
        sheet.setCourseId(course);
        // The wait below gives up after 5 seconds and drops its result, so an answer that does not
        // come shows up in the caller's check of the phase.
        sheet.load();
        (void)QTest::qWaitFor([&] { return !sheet.pending()->loading(); }, 5000);
    }

private Q_SLOTS:
    void initTestCase() {
        // Sends the standard paths to Qt's test locations, away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        await(initI18n(m_device.prefs.get()));
    }
    // Runs after each test and data row. The Hindi rows would otherwise leave their language
    // behind for tests that compare English texts.
    void cleanup() { await(setLang(u"en"_s, m_device.prefs.get())); }

    // The check link through the store's service client, and the shared text that ends with it.
    void checkLinkAndSharedText_data() {
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("link");
        // An empty link must stay empty. Putting the service's address in front would give a link
        // that leads to no certificate.
        QTest::newRow("empty stays empty") << QString() << QString();
        QTest::newRow("https unchanged")
            << u"https://check.example.in/v/A-1"_s << u"https://check.example.in/v/A-1"_s;
        QTest::newRow("http unchanged")
            << u"http://check.example.in/v/A-1"_s << u"http://check.example.in/v/A-1"_s;
        QTest::newRow("leading slash") << u"/verify/A-1"_s << m_server.base() + u"/verify/A-1"_s;
        // The missing slash is put in between the address and the path, and the query is kept as
        // it is.
        QTest::newRow("no leading slash")
            << u"verify/A-1?lang=hi"_s << m_server.base() + u"/verify/A-1?lang=hi"_s;
    }
    void checkLinkAndSharedText() {
        QFETCH(QString, verify);
        QFETCH(QString, link);
        QJsonObject object = json(R"({"name":"Asha Verma","store":"Tavrino","serial":"TAV-5-1"})");
        // The title goes into the shared text unchanged, so its own quotes stand inside the outer
        // pair without escaping.
        object.insert(u"course"_s, u"Shop \"local\" marketing"_s); // quotes of its own
        // A null QString becomes an empty JSON text here, so the first row sends the key with `""`
        // and does not leave it out.
        object.insert(u"verify_url"_s, verify);
        CertificateSheet sheet;
        load(sheet, 200, earned(object));
        QCOMPARE(sheet.phase(), CertificateSheet::Phase::Earned);
        QCOMPARE(sheet.link(), link);
        // The last line is there even without a link: in the first row the text ends right after
        // "Check it here: ".
        QCOMPARE(sheet.shareText(),
                 u"I completed \"Shop \"local\" marketing\" — Tavrino.\nCertificate TAV-5-1\n"
                 u"Check it here: "_s +
                     link);
        QCOMPARE(sheet.certificate().name(), u"Asha Verma"_s);
    }

    void tierLine_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("line");
        QTest::newRow("consultant") << QByteArray(R"("tier_label":"Plus","consultant":true)")
                                    << u"Plus · Consultant certificate"_s;
        // Only the boolean true marks a consultant certificate. The text "true" and the number 1,
        // in the next row, leave the tier alone.
        QTest::newRow("consultant as text")
            << QByteArray(R"("tier_label":"Plus","consultant":"true")") << u"Plus"_s;
        QTest::newRow("consultant as 1") << QByteArray(R"("tier_label":"Plus","consultant":1)") << u"Plus"_s;
        // The separator belongs to the consultant part, so it stays in front even when there is no
        // tier before it.
        QTest::newRow("consultant without a tier")
            << QByteArray(R"("consultant":true)") << u" · Consultant certificate"_s;
        QTest::newRow("neither") << QByteArray(R"("consultant":false)") << QString();
    }
    void tierLine() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, line);
        // The row's fields are set between braces to make a whole object. The line is computed
        // from the certificate alone, with no sheet and no request.
        QCOMPARE(CertificateSheet::tierLineFor(certificate("{" + fields + "}")), line);
    }

    void issued_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("date");
        // 20:00 UTC plus 5 h 30 min is 01:30 on 1 April in India.
        QTest::newRow("late UTC evening is the next day in India")
            << QByteArray(R"("issued_at":"2024-03-31T20:00:00Z")") << u"1 Apr 2024"_s;
        // Read as UTC this is 23:59:59 in India, the last second of 31 March. One second more
        // would show 1 April.
        QTest::newRow("no zone is UTC")
            << QByteArray(R"("issued_at":"2024-03-31T18:29:59")") << u"31 Mar 2024"_s;
        // From here on nothing can be read as a date: a missing key, an empty text, words and a
        // number all give an empty text, not an error or a made-up date.
        QTest::newRow("absent") << QByteArray() << QString();
        QTest::newRow("empty") << QByteArray(R"("issued_at":"")") << QString();
        QTest::newRow("unreadable") << QByteArray(R"("issued_at":"last Diwali")") << QString();
        QTest::newRow("not a text") << QByteArray(R"("issued_at":20240331)") << QString();
    }
    void issued() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, date);
        QCOMPARE(CertificateSheet::issuedFor(certificate("{" + fields + "}")), date);
    }

    // What each answer shows: the face, the reason and the error text, in Hindi too.
    void faces_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("answer"); // 0 loading, 1 not earned, 2 refused, 3 offline, 4 unreadable
        QTest::addColumn<QString>("reason");
        QTest::addColumn<CertificateSheet::Phase>("phase");
        QTest::addColumn<QString>("text"); // English; translated for the row's language
        QTest::newRow("loading") << u"en"_s << 0 << QString() << CertificateSheet::Phase::Loading
                                 << QString();
        QTest::newRow("not earned") << u"en"_s << 1 << u"Finish 2 more lessons to earn this certificate."_s
                                    << CertificateSheet::Phase::NotEarned << QString();
        // The null reason leaves the key out of the reply. The face is still NotEarned and
        // reason() is empty.
        QTest::newRow("not earned without a reason")
            << u"en"_s << 1 << QString() << CertificateSheet::Phase::NotEarned << QString();
        QTest::newRow("refused") << u"en"_s << 2 << QString() << CertificateSheet::Phase::Error
                                 << u"Course not found."_s;
        QTest::newRow("offline, nothing saved")
            << u"en"_s << 3 << QString() << CertificateSheet::Phase::Error
            << u"You are offline and this has not been saved on this device yet."_s;
        QTest::newRow("offline, in Hindi")
            << u"hi"_s << 3 << QString() << CertificateSheet::Phase::Error
            << u"You are offline and this has not been saved on this device yet."_s;
        QTest::newRow("unreadable") << u"en"_s << 4 << QString() << CertificateSheet::Phase::Error
                                    << u"Something went wrong."_s;
        QTest::newRow("unreadable, in Hindi")
            << u"hi"_s << 4 << QString() << CertificateSheet::Phase::Error << u"Something went wrong."_s;
    }
    void faces() {
        QFETCH(QString, lang);
        QFETCH(int, answer);
        QFETCH(QString, reason);
        QFETCH(CertificateSheet::Phase, phase);
        QFETCH(QString, text);
        // Set before the sheet is made and loaded, so the whole row runs in its language.
        await(setLang(lang, m_device.prefs.get()));
        if (lang != u"en") {
            // Without a translation t() would give the English text back, and the Hindi rows would
            // pass without proving anything.
            QVERIFY2(t(text) != text, "the catalogue has no translation to check with");
        }
        CertificateSheet sheet;
        sheet.setLearning(m_device.learning.get());
        switch (answer) {
        case 0:
            break; // nothing asked yet
        case 1:
            load(sheet, 200, notEarned(reason));
            break;
        case 2:
            load(sheet, 404, R"({"error":"Course not found."})");
            break;
        case 3:
            // The connection is broken off for a course number not used before, so there is no
            // saved copy to fall back on.
            load(sheet, 0, {});
            break;
        default:
            // A reply of 200 that says `earned` but carries a number in place of the certificate
            // must end in the error face, not in an empty certificate.
            load(sheet, 200, R"({"earned":true,"certificate":7})");
        }
        QCOMPARE(sheet.phase(), phase);
        QCOMPARE(sheet.errorText(), text.isEmpty() ? QString() : t(text));
        QCOMPARE(sheet.reason(), reason);
        // No row here reaches the Earned face, so there must be nothing to open or share, whatever
        // the answer was.
        QCOMPARE(sheet.link(), QString());
        QCOMPARE(sheet.shareText(), QString());
    }
};

// Gives the tests an event loop, which the loopback requests need, without a display.
QTEST_GUILESS_MAIN(TestCertificateSheet)
#include "tst_certificate_sheet.moc"
