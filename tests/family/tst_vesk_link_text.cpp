/*
 * Checks the table of translated family texts and the functions that read it. The first slot loads
 * a tiny catalogue into the i18n layer, so later slots can tell a text found in the table from one
 * found in the catalogue. The table's shape is checked first, then the texts the pages show, then
 * lookups by language, app description and field key. The slots share the language held by
 * appLang(): each one sets what it needs, and cleanup() puts English back.
 */
#include "family/vesk_link_text.h"
#include "family/vesk_registry.h"
#include "i18n/i18n.h"
#include "store/saved_language.h"
#include "wait.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestVeskLinkText : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        // Paths taken from QStandardPaths now point to test folders, so a run leaves the user's
        // own settings alone.
        QStandardPaths::setTestModeEnabled(true);
        // A catalogue of the app's own, to tell the fallback to `t` from the family table.
        const QString path = m_dir.filePath(u"i18n.json"_s);
        // The catalogue has one Sanskrit entry, a language without a column in the table, and one
        // Hindi entry whose key has no row there. Each can only be found by falling back from the
        // table.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"sa": {"Update": "नवीकरणम्"}, "hi": {"Made up at run time": "चलते-चलते"}})");
        // QFile buffers what it writes. Closing it puts the whole text on disk before initI18n
        // reads the file by its path.
        file.close();
        await(initI18n(nullptr, path));
    }
    // Runs after each test function and each data row, also after a failed one, so a language set
    // in one cannot leak into the next.
    void cleanup() { appLang().setValue(u"en"_s); }

    void everyRowHasTwelveTranslations() {
        // The order is part of the contract: a language's position here is its index in each row,
        // so Hindi is 0, Tamil 4 and Nepali 11.
        QCOMPARE(veskTextColumns(), (QStringList{u"hi"_s, u"mr"_s, u"bn"_s, u"te"_s, u"ta"_s, u"gu"_s,
                                                 u"kn"_s, u"ml"_s, u"pa"_s, u"or"_s, u"as"_s, u"ne"_s}));
        // An exact count, so adding or dropping a row means changing this number too.
        QCOMPARE(veskTextTable().size(), 82);
        for (auto it = veskTextTable().cbegin(); it != veskTextTable().cend(); ++it) {
            QVERIFY2(it.value().size() == 12, qPrintable(it.key()));
            for (const QString &entry : it.value()) {
                // A blank entry would show as nothing, and one equal to its key would be English
                // left untranslated.
                QVERIFY2(!entry.trimmed().isEmpty() && entry != it.key(), qPrintable(it.key()));
            }
            // The family name is never translated.
            if (it.key().contains(u"VESK")) {
                for (const QString &entry : it.value()) {
                    QVERIFY2(entry.contains(u"VESK"), qPrintable(entry));
                }
            }
        }
        // One row spelled out in full: two swapped columns would pass the size and blank checks
        // above, but not this.
        QCOMPARE(veskTextTable().value(u"Connect"_s),
                 (QStringList{u"जोड़ें"_s, u"जोडा"_s, u"যুক্ত করুন"_s, u"కలపండి"_s, u"இணை"_s, u"જોડો"_s, u"ಜೋಡಿಸಿ"_s,
                              u"ബന്ധിപ്പിക്കുക"_s, u"ਜੋੜੋ"_s, u"ଯୋଡ଼ନ୍ତୁ"_s, u"সংযোগ কৰক"_s, u"जोड्नुहोस्"_s}));
    }

    void familyPageTextsAreCovered() {
        const QStringList shown{
            u"Help & support"_s,
            u"Ask a question about this app"_s,
            u"Ask"_s,
            u"Search help"_s,
            u"Steps"_s,
            u"How it works"_s,
            u"Tips"_s,
            u"Contact support"_s,
            u"Your name"_s,
            u"Phone or email"_s,
            u"Your message"_s,
            u"Send"_s,
            u"Cancel"_s,
            u"Thank you — we will reply on your phone or email. Ticket no."_s,
            u"No internet — showing the help saved on this device."_s,
            u"Open the full Help Center"_s,
            u"Please write your message and a phone number or email."_s,
            u"Could not send — please try again."_s,
            u"Too many requests — please try again later."_s,
            u"VESK apps"_s,
            u"Connect my VESK apps"_s,
            u"Shares these details with every VESK app on this device, so you enter them once."_s,
            u"Nothing to share yet — fill in your details in this app first."_s,
            u"Connect"_s,
            u"Connected — your other VESK apps now have these details."_s,
            u"No other VESK app to connect yet."_s,
            u"On this phone"_s,
            u"No other VESK app installed yet."_s,
            u"More VESK apps"_s,
            u"Open on web"_s,
            u"Could not open it."_s,
            u"Name"_s,
            u"Date of birth"_s,
            u"Mobile"_s,
            u"Business"_s,
            u"Vehicle no."_s,
            u"Plot length (ft)"_s,
            u"Plot breadth (ft)"_s,
            u"Bearing (°)"_s,
            u"Facing"_s,
            u"Update available"_s,
            u"A new version of this app is ready."_s,
            u"Released"_s,
            u"Update"_s,
            u"Later"_s,
            u"Install"_s,
            u"Downloading…"_s,
            u"Could not download — check your internet connection."_s,
            u"If your phone asks, allow installing from this app, then tap Install."_s,
            u"Could not open the installer."_s,
            u"Update downloaded — it installs when you close the app."_s,
            u"Restart now"_s,
            u"Updating to the new version…"_s,
            u"Updates"_s,
            u"Check again"_s,
            u"This app"_s,
            u"All your VESK apps are up to date."_s,
            u"Up to date"_s,
            u"Close"_s,
            u"The app will close and restart to install the update. Your open work is saved first."_s,
            u"The help service could not answer — please try again."_s};
        // Guards the list above against a text lost by accident; a new page text needs both a line
        // there and a new number here.
        QCOMPARE(shown.size(), 61);
        appLang().setValue(u"hi"_s);
        for (const QString &text : shown) {
            // Asked of the table directly, because rt() can also answer from the catalogue and
            // would then hide a missing row.
            QVERIFY2(veskTextTable().contains(text), qPrintable(text));
            QCOMPARE_NE(rt(text), text);
        }
        // Every built-in app's description has its row too.
        for (const VeskApp &app : VeskRegistry::builtIn()) {
            QVERIFY2(veskTextTable().contains(app.about), qPrintable(app.id));
        }
    }

    // The rows follow the lookup in its order: English gives the key itself, then comes the table
    // column, then the catalogue, and at last the key again.
    void rtByLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english is the key") << u"en"_s << u"Update"_s << u"Update"_s;
        QTest::newRow("hindi column") << u"hi"_s << u"Update"_s << u"अपडेट करें"_s;
        // Index 11 of 12, where a lookup that is off by one would show.
        QTest::newRow("nepali, the last column") << u"ne"_s << u"Later"_s << u"पछि"_s;
        QTest::newRow("sanskrit has no column") << u"sa"_s << u"Update"_s << u"नवीकरणम्"_s;
        // "Update" has a row but no Konkani column, and the catalogue has no Konkani part, so the
        // key comes back.
        QTest::newRow("konkani, nothing anywhere") << u"kok"_s << u"Update"_s << u"Update"_s;
        QTest::newRow("hindi, no row") << u"hi"_s << u"Made up at run time"_s << u"चलते-चलते"_s;
        QTest::newRow("tamil, no row nor entry") << u"ta"_s << u"Nowhere"_s << u"Nowhere"_s;
    }
    void rtByLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        appLang().setValue(lang);
        QCOMPARE(rt(text), expected);
    }

    void aboutAndFieldNames() {
        const QList<VeskApp> &builtIn = VeskRegistry::builtIn();
        // A copy, so the edits below do not reach the shared built-in list.
        VeskApp app = *std::find_if(builtIn.cbegin(), builtIn.cend(),
                                    [](const VeskApp &a) { return a.id == u"learning"; });
        appLang().setValue(u"hi"_s);
        // The built-in row has no translations of its own, so the Hindi text comes from column 0
        // of the table.
        QCOMPARE(veskAbout(app), veskTextTable().value(app.about).at(0));
        // From here the app brings its own Hindi text, which must win over the table's.
        app.aboutT.insert(u"hi"_s, u"रजिस्ट्री का अपना विवरण"_s);
        app.aboutT.insert(u"ta"_s, QString());
        QCOMPARE(veskAbout(app), u"रजिस्ट्री का अपना विवरण"_s);
        appLang().setValue(u"ta"_s);
        QCOMPARE(veskAbout(app), veskTextTable().value(app.about).at(4)); // an empty entry does not count
        // With no row in the table and only an empty Tamil entry in the app, the description is
        // returned as it is.
        app.about = u"Not in any table"_s;
        QCOMPARE(veskAbout(app), u"Not in any table"_s);

        // The language is still Tamil here. A known key becomes its label, which is then
        // translated; an unknown key such as "colour" is returned unchanged.
        QCOMPARE(veskFieldName(u"plot_l"_s), u"மனையின் நீளம் (அடி)"_s);
        QCOMPARE(veskFieldName(u"colour"_s), u"colour"_s);
        appLang().setValue(u"en"_s);
        QCOMPARE(veskFieldName(u"bearing"_s), u"Bearing (°)"_s);
        QCOMPARE(veskFieldName(u"vehicle"_s), u"Vehicle no."_s);
    }
};

QTEST_GUILESS_MAIN(TestVeskLinkText)
#include "tst_vesk_link_text.moc"
