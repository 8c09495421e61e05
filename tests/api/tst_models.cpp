/*
 * Checks how JSON from the API becomes model values: lenient conversion of single fields, lists
 * that drop stray entries, and the few shapes that raise ShapeError instead. Each test writes its
 * JSON as a literal, has obj() or val() parse it, and hands the result to a field function or a
 * model. The tests share no state, so each can run alone.
 */
#include "api/models.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Parse errors are dropped: malformed text or a top-level list gives an empty object, so a
// mistyped literal looks like a test of missing keys.
QJsonObject obj(const char *text) {
    return QJsonDocument::fromJson(text).object();
}
// A JSON document holds an object or a list at its top level, so a bare value is wrapped first: 3
// is parsed as {"v":3} and read back.
QJsonValue val(const char *text) {
    const QByteArray wrapped = QByteArray("{\"v\":") + text + "}";
    return obj(wrapped.constData()).value(u"v");
}
} // namespace

class TestModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conversions_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("o"); // "<null>" for null
        QTest::addColumn<bool>("flag");
        QTest::newRow("null") << u"null"_s << u""_s << 0 << u"<null>"_s << false;
        QTest::newRow("int") << u"3"_s << u"3"_s << 3 << u"3"_s << false;
        QTest::newRow("digits text") << u"\"42\""_s << u"42"_s << 42 << u"42"_s << false;
        // A fraction survives as text, but number() gives 0 and does not cut 3.5 to 3.
        QTest::newRow("fraction") << u"3.5"_s << u"3.5"_s << 0 << u"3.5"_s << false;
        // Qt's JSON reader keeps no difference between 75.0 and 75.
        QTest::newRow("whole double") << u"75.0"_s << u"75"_s << 75 << u"75"_s << false;
        // Here text() and optionalText() part: the first gives an empty string, the second no
        // value.
        QTest::newRow("empty text") << u"\"\""_s << u""_s << 0 << u"<null>"_s << false;
        QTest::newRow("word") << u"\"plan\""_s << u"plan"_s << 0 << u"plan"_s << false;
        QTest::newRow("true") << u"true"_s << u"true"_s << 0 << u"true"_s << true;
        // Only the JSON literal true sets the flag; the text "true" and the number 1 do not.
        QTest::newRow("text true") << u"\"true\""_s << u"true"_s << 0 << u"true"_s << false;
        QTest::newRow("one") << u"1"_s << u"1"_s << 1 << u"1"_s << false;
    }
    void conversions() {
        QFETCH(QString, json);
        QFETCH(QString, s);
        QFETCH(int, i);
        QFETCH(QString, o);
        QFETCH(bool, flag);
        const QJsonValue v = val(json.toUtf8().constData());
        QCOMPARE(field::text(v), s);
        QCOMPARE(field::number(v), i);
        QCOMPARE(field::optionalText(v).value_or(u"<null>"_s), o);
        QCOMPARE(field::flag(v), flag);
        // Undefined is what a missing key reads as. JSON text cannot express it, so it has no row.
        QCOMPARE(field::text(QJsonValue(QJsonValue::Undefined)), QString());
    }

    void listsKeepOnlyObjects() {
        QCOMPARE(field::objects(val("[{\"a\":1}, \"x\", 3, {\"b\":2}]")).size(), 2);
        QVERIFY(field::objects(val("{\"a\":1}")).isEmpty());
        // The stray text and the 9 are skipped. lessons() joins both sections in order, so it
        // holds ids 1, 2 and 3.
        const Outline outline = fromJson<Outline>(
            obj("{\"sections\": [{\"title\":\"A\",\"lessons\":[{\"id\":1},{\"id\":2}]}, \"stray\", "
                "{\"title\":\"B\",\"lessons\":[{\"id\":3}, 9]}], \"course\": {\"id\": 5, \"pct\": \"75\"}}"));
        QCOMPARE(outline.sections().size(), 2);
        QCOMPARE(outline.lessons().size(), 3);
        QCOMPARE(outline.lessons().last().id(), 3);
        QCOMPARE(outline.course().pct(), 75);
        // A course of the wrong shape raises, unlike a stray list entry.
        QVERIFY_THROWS_EXCEPTION(ShapeError, fromJson<Outline>(obj("{\"course\": []}")).course());
        QVERIFY(!outline.progress().has_value());
        QVERIFY(!outline.needTrack());
    }

    void lessonRefLocks() {
        // An empty lock text counts as not locked.
        QVERIFY(!fromJson<LessonRef>(obj("{\"locked\": \"\"}")).locked().has_value());
        QCOMPARE(fromJson<LessonRef>(obj("{\"locked\": \"drip\", \"unlock_on\": \"2025-03-07\"}")).locked(),
                 u"drip"_s);
        QVERIFY(!fromJson<LessonRef>(obj("{\"has_worksheet\": \"true\"}")).hasWorksheet());
    }

    void progressGoalAndDays() {
        QCOMPARE(fromJson<Progress>(obj("{}")).goal(), 5);
        QCOMPARE(fromJson<Progress>(obj("{\"goal\": null}")).goal(), 5);
        // The default of 5 stands in for a missing or null goal only; a given 0 is kept.
        QCOMPARE(fromJson<Progress>(obj("{\"goal\": 0}")).goal(), 0);
        const auto days =
            fromJson<Progress>(
                obj("{\"last14\": [{\"day\":\"2026-12-01\",\"active\":true,\"minutes\":\"12\"}, 4]}"))
                .last14();
        QCOMPARE(days.size(), 1);
        QCOMPARE(days[0].day, u"2026-12-01"_s);
        QVERIFY(days[0].active && !days[0].practice);
        QCOMPARE(days[0].minutes, 12);
    }

    void paragraphs() {
        // A line holding just a space separates paragraphs too, and so do CRLF line ends.
        QCOMPARE(fromJson<Lesson>(QJsonObject{{u"text"_s, u"one\r\n\r\ntwo\n \nthree"_s}}).paragraphs(),
                 QStringList({u"one"_s, u"two"_s, u"three"_s}));
        // A single line break stays inside its paragraph, and a longer run of blank lines adds no
        // empty one.
        QCOMPARE(fromJson<Lesson>(QJsonObject{{u"text"_s, u"  a\nb \n\n\n\n  c  "_s}}).paragraphs(),
                 QStringList({u"a\nb"_s, u"c"_s}));
        QVERIFY(fromJson<Lesson>(obj("{}")).paragraphs().isEmpty());
    }

    void worksheetLanguage() {
        const Lesson both =
            fromJson<Lesson>(obj("{\"worksheet\": {\"en\": {\"num\":\"1\"}, \"hi\": {\"num\":\"१\"}}}"));
        QCOMPARE(both.worksheetIn(u"hi"_s)->num(), u"१"_s);
        // A language that is absent, or null as below, falls back to English.
        QCOMPARE(both.worksheetIn(u"ta"_s)->num(), u"1"_s);
        const Lesson english =
            fromJson<Lesson>(obj("{\"worksheet\": {\"en\": {\"num\":\"1\"}, \"hi\": null}}"));
        QCOMPARE(english.worksheetIn(u"hi"_s)->num(), u"1"_s);
        QVERIFY(!fromJson<Lesson>(obj("{\"worksheet\": [1]}")).worksheetIn(u"hi"_s).has_value());
        QVERIFY(!fromJson<Lesson>(obj("{\"video\": \"x\"}")).videoUrl().has_value());
        QCOMPARE(fromJson<Lesson>(obj("{\"video\": {\"url\": \"https://v\"}}")).videoUrl(), u"https://v"_s);
    }

    void worksheetQuestionsAreStrict() {
        QCOMPARE(fromJson<Worksheet>(obj("{\"questions\": null}")).questions().size(), 0);
        QCOMPARE(
            fromJson<Worksheet>(obj("{\"questions\": [{\"i\":1,\"opts\":[\"a\",2]}]}")).questions()[0].opts(),
            QStringList({u"a"_s, u"2"_s}));
        // One entry that is no object spoils the whole list here, while field::objects() would
        // skip it.
        QVERIFY_THROWS_EXCEPTION(ShapeError,
                                 fromJson<Worksheet>(obj("{\"questions\": [{\"i\":1}, 2]}")).questions());
        QVERIFY_THROWS_EXCEPTION(ShapeError, fromJson<Worksheet>(obj("{\"questions\": \"x\"}")).questions());
    }

    void supportItemsAndQuiz() {
        const SupportItem item(obj("{\"app\": \"ledger\", \"label\": \"Books\", \"kind\": null}"));
        // A null kind becomes "app", and the missing action becomes "home".
        QCOMPARE(item.kind, u"app"_s);
        QCOMPARE(item.action, u"home"_s);
        QCOMPARE(item.app, u"ledger"_s);
        QCOMPARE(SupportItem::list(val("[{\"id\":1}, \"x\"]")).size(), 1);
        QCOMPARE(SupportItem::list(val("{\"id\":1}")).size(), 0);
        QVERIFY(!SupportItem::maybe(val("[1]")).has_value());
        const auto questions =
            fromJson<Quiz>(obj("{\"questions\": [{\"id\": 4, \"text\": \"Q\", \"options\": [\"a\", 1]}]}"))
                .questions();
        QCOMPARE(questions[0].options, QStringList({u"a"_s, u"1"_s}));
        // Null means no score, not a score of 0.
        QVERIFY(!fromJson<QuizRef>(obj("{\"score\": null}")).score().has_value());
        QCOMPARE(fromJson<QuizRef>(obj("{\"score\": 80}")).score(), 80);
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
