/*
 * Checks text lookup and plural choice against small catalogues written by the tests, then
 * compares the packaged catalogue with the literals found in the source tree. The loaded catalogue
 * and the current language are shared by the whole process, so a lookup test loads its catalogue
 * and sets its language before asking for a text, and init() puts the language back to English
 * between tests. The coverage test parses the packaged catalogue into a table of its own instead
 * of loading it.
 */
#include "i18n/i18n.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Reuses one file name, so a later call replaces the earlier content. The file is closed, and its
// bytes flushed, when f goes out of scope, which is before the caller gets to load the path.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content) {
    const QString path = dir.filePath(u"i18n.json"_s);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Every literal handed to t(), rt(), I18n.t(), I18n.rt() or tLater(), and both forms handed to
// tn() or I18n.tn(), in the sources: the family texts fall back to the catalogue in the
// languages their own table lacks.
QSet<QString> textsInSources() {
    // Group 1 holds the literal of the one-text calls, groups 2 and 3 the two forms of tn(). The
    // word boundary keeps insert("x") from matching as rt(), while I18n.t("x") still matches
    // because the dot ends a word.
    static const QRegularExpression call(
        uR"re(\b(?:t|rt|tLater)\(\s*u?"((?:[^"\\]|\\.)*)"|\btn\(\s*u?"((?:[^"\\]|\\.)*)"(?:_s)?\s*,\s*u?"((?:[^"\\]|\\.)*)")re"_s);
    QSet<QString> texts;
    QDirIterator it(QStringLiteral(VU_SOURCE_DIR "/src"), {u"*.qml"_s, u"*.cpp"_s, u"*.h"_s, u"*.js"_s},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(source); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // Groups that took no part in the match come back empty and are skipped below:
            // t("Back") fills group 1, tn("{n} day", "{n} days") fills 2 and 3.
            for (int group = 1; group <= 3; ++group) {
                QString text = match.captured(group);
                text.replace(u"\\\""_s, u"\""_s).replace(u"\\n"_s, u"\n"_s).replace(u"\\\\"_s, u"\\"_s);
                if (!text.isEmpty()) {
                    texts.insert(text);
                }
            }
        }
    }
    return texts;
}

// A set, so a translation may reorder or repeat placeholders. Just lowercase names in braces
// count, such as {n}.
QSet<QString> placeholders(const QString &text) {
    static const QRegularExpression ph(u"\\{[a-z]+\\}"_s);
    QSet<QString> found;
    for (auto m = ph.globalMatch(text); m.hasNext();) {
        found.insert(m.next().captured());
    }
    return found;
}
} // namespace

class TestI18n : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs before each test function and each data row, so a language chosen by one row does not
    // reach the next.
    void init() { appLang().setValue(u"en"_s); }

    void translatesByCatalogue_data() {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QByteArray good = R"({"hi": {"Sign in": "साइन इन करें", "Count": 3}, "mr": {}})";
        QTest::newRow("translated") << good << u"hi"_s << u"Sign in"_s << u"साइन इन करें"_s;
        QTest::newRow("number becomes text") << good << u"hi"_s << u"Count"_s << u"3"_s;
        QTest::newRow("missing text") << good << u"hi"_s << u"Back"_s << u"Back"_s;
        QTest::newRow("missing language") << good << u"ta"_s << u"Sign in"_s << u"Sign in"_s;
        QTest::newRow("english") << good << u"en"_s << u"Sign in"_s << u"Sign in"_s;
        QTest::newRow("empty text") << good << u"hi"_s << u""_s << u""_s;
        // The mr table is sound and holds "x", yet English is expected: one language of the wrong
        // shape discards the whole catalogue.
        QTest::newRow("one language is a list") << QByteArray(R"({"mr": {"Sign in": "x"}, "hi": ["a"]})")
                                                << u"mr"_s << u"Sign in"_s << u"Sign in"_s;
        // Earlier rows had a Hindi text for the same key, so this row also fails if their table
        // outlives the new load.
        QTest::newRow("nested object value")
            << QByteArray(R"({"hi": {"Sign in": {"a": 1}}})") << u"hi"_s << u"Sign in"_s << u"Sign in"_s;
        QTest::newRow("not json") << QByteArray("{oops") << u"hi"_s << u"Sign in"_s << u"Sign in"_s;
        QTest::newRow("no file") << QByteArray() << u"hi"_s << u"Sign in"_s << u"Sign in"_s;
    }
    void translatesByCatalogue() {
        QFETCH(QByteArray, catalogue);
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A null array stands for a file that does not exist. The test is isNull() because an
        // empty but non-null array would mean an empty file.
        const QString path =
            catalogue.isNull() ? m_dir.filePath(u"absent.json"_s) : writeFile(m_dir, catalogue);
        loadCatalog(path);
        appLang().setValue(lang);
        QCOMPARE(t(text), expected);
    }

    // Each language's rule for whole numbers, and the count put in the chosen form.
    void pluralForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<qint64>>("singular"); // of 0, 1, 2, 5, 11, 21
        QTest::newRow("en") << u"en"_s << QList<qint64>{1};
        QTest::newRow("hi: zero and one") << u"hi"_s << QList<qint64>{0, 1};
        QTest::newRow("bn") << u"bn"_s << QList<qint64>{0, 1};
        QTest::newRow("pa: 0..1") << u"pa"_s << QList<qint64>{0, 1};
        QTest::newRow("ta: one only") << u"ta"_s << QList<qint64>{1};
        QTest::newRow("mr") << u"mr"_s << QList<qint64>{1};
        QTest::newRow("kok") << u"kok"_s << QList<qint64>{1};
    }
    void pluralForms() {
        QFETCH(QString, code);
        QFETCH(QList<qint64>, singular);
        // 11 and 21 end in 1 but are in no row's singular list, so a rule that looks at the last
        // digit alone fails here.
        for (const qint64 n : {0, 1, 2, 5, 11, 21}) {
            const PluralForm expected = singular.contains(n) ? PluralForm::One : PluralForm::Other;
            QVERIFY2(pluralForm(code, n) == expected, qPrintable(code + u' ' + QString::number(n)));
        }
    }
    void countTexts() {
        // The j delimiter is needed because the Hindi plural ends in a bracket followed by a
        // quote, which would close a plain raw string. That bracketed word also tells the two
        // Hindi forms apart.
        loadCatalog(writeFile(m_dir, R"j({"hi":{"{n} day":"{n} दिन","{n} days":"{n} दिन (बहु)"}})j"));
        setLang(u"en"_s);
        QCOMPARE(tn(u"{n} day"_s, u"{n} days"_s, 1), u"1 day"_s);
        QCOMPARE(tn(u"{n} day"_s, u"{n} days"_s, 0), u"0 days"_s);
        setLang(u"hi"_s);
        // Zero takes the singular form in Hindi and the plural in English, so the same call looks
        // up a different key after the language changes.
        QCOMPARE(tn(u"{n} day"_s, u"{n} days"_s, 0), u"0 दिन"_s);
        QCOMPARE(tn(u"{n} day"_s, u"{n} days"_s, 7), u"7 दिन (बहु)"_s);
        setLang(u"en"_s);
    }

    void languageTable() {
        QCOMPARE(languages().size(), 17);
        QCOMPARE(languages().first().code, u"en"_s);
        QCOMPARE(languages().last().code, u"doi"_s);
        QCOMPARE(langShort(u"hi"_s), u"हिं"_s);
        QCOMPARE(langShort(u"zz"_s), u"EN"_s);
    }

    // The packaged catalogue covers every fixed text of the sources in all 16 languages,
    // and every translation keeps the placeholders of its English text.
    void catalogueCoversEveryText() {
        QFile file(u":/assets/i18n.json"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto catalogue = parseCatalog(file.readAll());
        const QSet<QString> texts = textsInSources();
        // Without this floor, a wrong source folder or a pattern that matches nothing would leave
        // no text to check and the test would pass.
        QVERIFY(texts.size() > 5);
        QStringList missing;
        for (const Language &language : languages()) {
            if (language.code == u"en") {
                continue;
            }
            // A language absent from the catalogue gives an empty table here, so each text is then
            // reported as missing for it.
            const auto table = catalogue.value(language.code);
            for (const QString &text : texts) {
                const auto it = table.constFind(text);
                if (it == table.cend() || it->trimmed().isEmpty()) {
                    missing.append(language.code + u": "_s + text);
                } else if (placeholders(*it) != placeholders(text)) {
                    missing.append(language.code + u": placeholder lost in "_s + text);
                }
            }
        }
        // QSet has no fixed order, so sorting keeps the first 40 reported lines the same from run
        // to run.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(u"%1 missing, first ones:\n"_s.arg(missing.size()) +
                                               missing.mid(0, 40).join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "tst_i18n.moc"
