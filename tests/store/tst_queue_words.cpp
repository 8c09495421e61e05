// The words for what the device's queues hold: one list with each language's plural rules, in
// the sentence of the "sent" snack bar, the offline banner and the sign-out warning.
#include "i18n/i18n.h"
#include "store/preferences.h"
#include "store/queue_words.h"
#include "store/saved_language.h"
#include "wait.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets QueueCounts travel through the data table, which stores its cells as QVariant.
Q_DECLARE_METATYPE(QueueCounts)

class TestQueueWords : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the store is closed before its directory is
    // removed.
    std::unique_ptr<Preferences> m_prefs;

    // The language stays in force after the call, so a test that needs a certain one must set it
    // first.
    void use(const QString &lang) { await(setLang(lang, m_prefs.get())); }

private Q_SLOTS:
    void initTestCase() {
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(u"prefs.sqlite"_s));
        await(initI18n(m_prefs.get()));
    }

    void sentences_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QueueCounts>("counts");
        QTest::addColumn<QString>("sent");
        // The counts are lessons, worksheets, minutes and practice logs, in that order. With 15
        // minutes from 3 logs, only the minutes are named.
        QTest::newRow("two lessons and practice")
            << u"en"_s << QueueCounts{2, 0, 15, 3} << u"2 lessons and 15 minutes of practice sent."_s;
        QTest::newRow("one of each") << u"en"_s << QueueCounts{1, 1, 1, 1}
                                     << u"1 lesson, answers to 1 worksheet and 1 minute of practice sent."_s;
        QTest::newRow("worksheets alone")
            << u"en"_s << QueueCounts{0, 3, 0, 0} << u"answers to 3 worksheets sent."_s;
        // With no minutes to name, the number of logs stands in for them, so the practice is still
        // mentioned.
        QTest::newRow("practice without minutes")
            << u"en"_s << QueueCounts{0, 0, 0, 2} << u"2 practice logs sent."_s;
        // Empty counts give an empty string, not a sentence with an empty list.
        QTest::newRow("nothing") << u"en"_s << QueueCounts{} << QString();
        // Hindi takes the singular for 0 and 1; Tamil for 1 only.
        QTest::newRow("hi") << u"hi"_s << QueueCounts{1, 2, 0, 0}
                            << u"भेज दिया गया: 1 पाठ और 2 वर्कशीट के उत्तर।"_s;
        QTest::newRow("ta one") << u"ta"_s << QueueCounts{1, 0, 0, 0} << u"அனுப்பப்பட்டது: 1 பாடம்."_s;
        QTest::newRow("ta two") << u"ta"_s << QueueCounts{2, 0, 0, 0} << u"அனுப்பப்பட்டது: 2 பாடங்கள்."_s;
    }
    void sentences() {
        QFETCH(QString, lang);
        QFETCH(QueueCounts, counts);
        QFETCH(QString, sent);
        use(lang);
        QCOMPARE(sentNotice(counts), sent);
        // Both notices are empty exactly when the counts are.
        QCOMPARE(waitingNotice(counts).isEmpty(), counts.isEmpty());
        QCOMPARE(unsentWarning(counts).isEmpty(), counts.isEmpty());
        if (!counts.isEmpty()) {
            // The list must appear unchanged inside both sentences, whatever words a language puts
            // around it.
            QVERIFY(waitingNotice(counts).contains(queueList(counts)));
            QVERIFY(unsentWarning(counts).contains(queueList(counts)));
        }
        // A failed check returns before this line, so later tests cannot count on English being
        // restored.
        use(u"en"_s);
    }

    void bannerAndWarning() {
        use(u"en"_s);
        QCOMPARE(waitingNotice({1, 0, 0, 0}), u"1 lesson will be sent when you are back online."_s);
        // The 2 logs do not appear, since their 20 minutes do.
        QCOMPARE(
            unsentWarning({3, 1, 20, 2}),
            u"Not sent yet, and lost if you sign out: 3 lessons, answers to 1 worksheet and 20 minutes of practice."_s);
    }
};

QTEST_GUILESS_MAIN(TestQueueWords)
#include "tst_queue_words.moc"
