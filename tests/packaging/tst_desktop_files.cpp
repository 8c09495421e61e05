/*
 * Checks the text generated for the Linux desktop, from small pieces up to whole files.
 * Table-driven tests pin the quoting, the locale keys and the dates derived from a build number.
 * Two larger tests then feed a catalogue to desktopEntry and metainfo: one reads it from the app's
 * resources, the other builds a small one full of awkward characters. The latter also writes both
 * results to a temporary folder and runs desktop-file-validate and appstreamcli on them, skipping
 * that last part when either tool is absent.
 */
#include "desktop_documents.h"
#include "desktop_text.h"
#include "i18n/i18n.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Merges both output streams, so a tool's complaint ends up in the failure message wherever it
// prints it. After a crash the exit code has no meaning, so -1 is returned and cannot pass for
// success.
ToolRun runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll()).trimmed()};
}

// The file object closes when the function returns, which flushes the text to disk before the
// caller hands the path to a tool.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return path;
}

// A catalogue whose translations hold everything the two formats must quote.
DesktopCatalog hostileCatalog() {
    // The keys are the English source texts. The values carry markup and quotes for XML, a leading
    // space and a backslash for the desktop entry, and a line break, a tab and a control character
    // for both.
    const QHash<QString, QString> hindi = {
        {u"Vu Viduraze"_s, u"वू <विदुराज़े> & \"सह\""_s},
        {u"Learning app"_s, u" सीखने का ऐप; \\ नया"_s},
        {u"Courses, lessons and quizzes, also offline"_s, u"कोर्स\nपाठ\tक्विज़\u0007"_s},
    };
    const QHash<QString, QString> brazilian = {{u"Learning app"_s, u"Aplicativo de estudo"_s}};
    // Its language code below has a space and yields no locale key, so this text must not reach
    // the desktop entry.
    const QHash<QString, QString> nonsense = {{u"Learning app"_s, u"never written"_s}};
    return {{u"hi"_s, hindi}, {u"pt-BR"_s, brazilian}, {u"x y"_s, nonsense}};
}

MetainfoRelease sampleRelease() {
    // The version ends in the same build number that gives the date: 429605 minutes are 298 whole
    // days and 485 minutes, and 298 days after 1 January 2026 is 26 October.
    return {u"in.viduraze.vu_viduraze"_s,
            u"0.1.429605"_s,
            releaseDate(429605),
            u"https://viduraze.in/desktop/screenshots/"_s,
            {{u"courses.png"_s, u"Courses & <tracks>"_s, QSize(1280, 800), true},
             {u"quiz.png"_s, u"A quiz"_s, QSize(), false}}};
}

} // namespace

class TestDesktopFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void desktopValues_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QString>("list");
        QTest::newRow("plain") << QStringList{u"Vu Viduraze"_s} << u"Vu Viduraze"_s << u"Vu Viduraze;"_s;
        // The input holds a backslash and the letter n, not a line break. Backslashes have to be
        // doubled before line breaks become \n, or the backslashes added by that step would be
        // doubled too.
        QTest::newRow("backslash first") << QStringList{u"a\\nb"_s} << u"a\\\\nb"_s << u"a\\\\nb;"_s;
        QTest::newRow("line breaks and tabs")
            << QStringList{u"a\nb\tc\rd"_s} << u"a\\nb\\tc\\rd"_s << u"a\\nb\\tc\\rd;"_s;
        QTest::newRow("leading space kept") << QStringList{u" a b"_s} << u"\\sa b"_s << u"\\sa b;"_s;
        // A semicolon separates list items, so it is quoted only there; desktopList also ends the
        // last item with one.
        QTest::newRow("semicolon only quoted in lists") << QStringList{u"a;b"_s} << u"a;b"_s << u"a\\;b;"_s;
        QTest::newRow("other control characters dropped")
            << QStringList{u"a\u0007b\u007F"_s} << u"ab"_s << u"ab;"_s;
        QTest::newRow("empty items dropped") << QStringList{u"a"_s, QString(), u"b"_s} << u"a"_s << u"a;b;"_s;
    }
    void desktopValues() {
        QFETCH(QStringList, items);
        QFETCH(QString, single);
        QFETCH(QString, list);
        QCOMPARE(desktopEscape(items.first()), single);
        QCOMPARE(desktopList(items), list);
    }

    void localeKeys_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("two letters") << u"hi"_s << u"hi"_s;
        QTest::newRow("three letters") << u"mai"_s << u"mai"_s;
        QTest::newRow("with country") << u"pt_BR"_s << u"pt_BR"_s;
        QTest::newRow("BCP 47 form") << u"pt-br"_s << u"pt_BR"_s;
        QTest::newRow("modifier") << u"sr@latin"_s << u"sr@latin"_s;
        // An upper-case language is refused with an empty key, while a lower-case country, as in
        // pt-br above, is corrected to pt_BR.
        QTest::newRow("upper case") << u"HI"_s << QString();
        QTest::newRow("space") << u"x y"_s << QString();
        QTest::newRow("bracket") << u"hi]"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void localeKeys() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QCOMPARE(desktopLocaleKey(code), key);
    }

    void xmlText() {
        QCOMPARE(xmlEscape(u"<a href=\"x\">Tom & Jerry's</a>"_s),
                 u"&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&apos;s&lt;/a&gt;"_s);
        // Control characters cannot be written in XML 1.0 at all, not even as references.
        QCOMPARE(xmlEscape(u"a\u0001b\u0007c\td\ne\uFFFF"_s), u"abc\td\ne"_s);
        QCOMPARE(xmlEscape(u"पाठ — ক্বিজ"_s), u"पाठ — ক্বিজ"_s);
    }

    void releaseDates_data() {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("changelog");
        QTest::newRow("a release") << qint64(429605) << u"2026-10-26"_s
                                   << u"Mon, 26 Oct 2026 00:00:00 +0530"_s;
        // The day turns at midnight in India, 18:30 UTC.
        QTest::newRow("18:29 UTC") << qint64(18 * 60 + 29) << u"2026-01-01"_s
                                   << u"Thu, 01 Jan 2026 00:00:00 +0530"_s;
        // Builds count minutes from the start of 2026 in UTC. Minute 1109 is 23:59 in India, still
        // 1 January; minute 1110 is midnight there, so the date moves on.
        QTest::newRow("18:30 UTC") << qint64(18 * 60 + 30) << u"2026-01-02"_s
                                   << u"Fri, 02 Jan 2026 00:00:00 +0530"_s;
        QTest::newRow("a leap day") << qint64((365 + 365 + 31 + 28) * 1440) << u"2028-02-29"_s
                                    << u"Tue, 29 Feb 2028 00:00:00 +0530"_s;
    }
    void releaseDates() {
        QFETCH(qint64, build);
        QFETCH(QString, date);
        QFETCH(QString, changelog);
        QCOMPARE(releaseDate(build), date);
        QCOMPARE(changelogDate(build), changelog);
    }

    // Every language of the catalogue names the app and says what it is, on the desktop and in
    // the software centre.
    void everyLanguageTranslated() {
        QFile file(u":/assets/i18n.json"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const DesktopCatalog catalog = parseCatalog(file.readAll());
        // A fixed count, to be changed together with the languages in the catalogue; it also keeps
        // the loop below from passing on an empty one.
        QCOMPARE(catalog.size(), 16);
        const QString entry = desktopEntry(catalog);
        const QString info = metainfo(catalog, sampleRelease());
        for (auto it = catalog.cbegin(); it != catalog.cend(); ++it) {
            const QString locale = desktopLocaleKey(it.key());
            QVERIFY2(!locale.isEmpty(), qPrintable(it.key()));
            for (const QString &key : {u"Name"_s, u"GenericName"_s, u"Comment"_s}) {
                // The line break in front ties the key to the start of a line; without it
                // Name[hi]= would also be found inside GenericName[hi]=.
                QVERIFY2(entry.contains(u'\n' + key + u'[' + locale + u"]="_s),
                         qPrintable(key + u' ' + locale));
            }
            QVERIFY2(info.contains(u"<summary xml:lang=\""_s + locale + u"\">"_s), qPrintable(locale));
        }
    }

    // The hostile texts come out quoted, and the validators of the desktop accept both files.
    void hostileTextsStayValid() {
        const DesktopCatalog catalog = hostileCatalog();
        const QString entry = desktopEntry(catalog);
        QVERIFY(entry.contains(u"\nGenericName[hi]=सीखने का ऐप; \\\\ नया\n"_s)); // trimmed, then quoted
        QVERIFY(entry.contains(u"\nComment[hi]=कोर्स\\nपाठ\\tक्विज़\n"_s));
        QVERIFY(entry.contains(u"\nGenericName[pt_BR]=Aplicativo de estudo\n"_s));
        QVERIFY(!entry.contains(u"never written"_s));
        const QString info = metainfo(catalog, sampleRelease());
        QVERIFY(info.contains(u"<name xml:lang=\"hi\">वू &lt;विदुराज़े&gt; &amp; &quot;सह&quot;</name>"_s));
        QVERIFY(info.contains(u">https://viduraze.in/desktop/screenshots/courses.png<"_s));
        // Unlike in the desktop entry, the line break and the tab become plain spaces here; the
        // control character is dropped in both.
        QVERIFY(info.contains(u"<summary xml:lang=\"hi\">कोर्स पाठ क्विज़</summary>"_s));
        QVERIFY(info.contains(u"<release version=\"0.1.429605\" date=\"2026-10-26\"/>"_s));

        const QString desktopValidate = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        const QString appstreamcli = QStandardPaths::findExecutable(u"appstreamcli"_s);
        if (desktopValidate.isEmpty() || appstreamcli.isEmpty()) {
            QSKIP("desktop-file-validate or appstreamcli is not installed (scripts/setup.sh installs them)");
        }
        QTemporaryDir dir;
        const ToolRun desktop = runTool(desktopValidate, {writeFile(dir, u"vu-viduraze.desktop"_s, entry)});
        // The output must be empty too, so a warning that leaves the exit code at 0 still fails
        // the test.
        QVERIFY2(desktop.exitCode == 0 && desktop.output.isEmpty(), qPrintable(desktop.output));
        // --no-net keeps the tool from fetching the screenshot addresses, and --strict makes it
        // fail on lesser findings too. The file is named after the component id in sampleRelease.
        const ToolRun appstream =
            runTool(appstreamcli, {u"validate"_s, u"--no-net"_s, u"--strict"_s,
                                   writeFile(dir, u"in.viduraze.vu_viduraze.metainfo.xml"_s, info)});
        QVERIFY2(appstream.exitCode == 0, qPrintable(appstream.output));
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktop_files.moc"
