// The worksheet screen's rules without a window: the answer each question type stores, when an
// answer counts as empty, the texts fields start with, the PDF's file name, the working answers
// against the ones the screen was given, and a save that answers after the learner typed on.

#include "device.h"
#include "screens/worksheet_answers.h"
#include "scripted_server.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A JSON value from its text; "none" stands for no value.
QJsonValue value(const QString &text) {
    if (text == u"none") {
        return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(u"[%1]"_s.arg(text).toUtf8());
    if (!doc.isArray() || doc.array().size() != 1) {
        qFatal("bad JSON in the test: %s", qPrintable(text));
    }
    return doc.array().first();
}

// A value's JSON text, "none" for no value, so that tables compare texts.
QString text(const QJsonValue &v) {
    if (v.isUndefined()) {
        return u"none"_s;
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}
} // namespace

class TestWorksheetAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void emptiness_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("empty");
        QTest::newRow("no value") << u"none"_s << true;
        QTest::newRow("null") << u"null"_s << true;
        QTest::newRow("empty text") << u"\"\""_s << true;
        QTest::newRow("spaces are an answer") << u"\"  \""_s << false;
        QTest::newRow("empty list") << u"[]"_s << true;
        QTest::newRow("list of empty texts") << u"[\"\",\"\",null]"_s << true;
        QTest::newRow("list with one text") << u"[\"\",\"a\"]"_s << false;
        QTest::newRow("zero") << u"0"_s << false;
        QTest::newRow("list of zero") << u"[0]"_s << false;
    }
    void emptiness() {
        QFETCH(QString, answer);
        QFETCH(bool, empty);
        QCOMPARE(WorksheetAnswers::isEmpty(value(answer)), empty);
    }

    // What a number field stores for what it holds.
    void numberAnswers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("grouped thousands") << u"1,250.5"_s << u"1250.5"_s;
        QTest::newRow("commas anywhere") << u"1,2,3"_s << u"123"_s;
        QTest::newRow("not a number") << u"abc"_s << u"none"_s;
        QTest::newRow("digits then letters") << u"12abc"_s << u"none"_s;
        QTest::newRow("two points") << u"1.2.3"_s << u"none"_s;
        QTest::newRow("blank") << u"   "_s << u"none"_s;
        QTest::newRow("trimmed") << u" 42 "_s << u"42"_s;
        QTest::newRow("whole with decimals") << u"5.0"_s << u"5"_s;
        QTest::newRow("leading point") << u".5"_s << u"0.5"_s;
        QTest::newRow("exponent") << u"2e3"_s << u"2000"_s;
        // No JSON form: a number too large for a double is no answer, not a null sent on.
        QTest::newRow("beyond a double") << u"1e400"_s << u"none"_s;
        QTest::newRow("infinity word") << u"inf"_s << u"none"_s;
    }
    void numberAnswers() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(text(WorksheetAnswers::numberAnswer(typed)), stored);
    }

    // The first text of a text, long or number field.
    void firstTexts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("first");
        QTest::newRow("no answer") << u"none"_s << u""_s;
        QTest::newRow("whole real") << u"5.0"_s << u"5"_s;
        QTest::newRow("real") << u"2.5"_s << u"2.5"_s;
        QTest::newRow("large whole") << u"1250000"_s << u"1250000"_s;
        QTest::newRow("text") << u"\"abc \""_s << u"abc "_s;
        QTest::newRow("other value") << u"true"_s << u"true"_s;
    }
    void firstTexts() {
        QFETCH(QString, stored);
        QFETCH(QString, first);
        QCOMPARE(WorksheetAnswers::firstText(value(stored)), first);
    }

    // Scale and choice chips: a tap selects, a tap on the selected chip removes the answer; a
    // text "3" is not the number 3.
    void chips() {
        const QJsonValue none(QJsonValue::Undefined);
        QCOMPARE(text(WorksheetAnswers::chipTapped(none, 3)), u"3"_s);
        QCOMPARE(text(WorksheetAnswers::chipTapped(value(u"3"_s), 4)), u"4"_s);
        QCOMPARE(text(WorksheetAnswers::chipTapped(value(u"3"_s), 3)), u"none"_s);
        QVERIFY(WorksheetAnswers::chipSelected(value(u"3.0"_s), 3));
        QVERIFY(!WorksheetAnswers::chipSelected(value(u"\"3\""_s), 3));
        QVERIFY(!WorksheetAnswers::chipSelected(none, 0));
    }

    // Check chips: read back as positions, stored sorted without repeats.
    void checks_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QString>("result");
        QTest::newRow("ticked 3, 0, 2") << u"none"_s << QList<int>{3, 0, 2} << u"[0,2,3]"_s;
        QTest::newRow("all off again") << u"[0,2,3]"_s << QList<int>{2, 0, 3} << u"[]"_s;
        QTest::newRow("repeats in the stored list") << u"[1,1,0]"_s << QList<int>{4} << u"[0,1,4]"_s;
        // Texts are read as decimals; what is not one matches no option and is not sent on.
        QTest::newRow("texts and strays") << u"[\"2\",\"x\",2.5,{}]"_s << QList<int>{0} << u"[0,2]"_s;
        QTest::newRow("not a list") << u"\"0,1\""_s << QList<int>{1} << u"[1]"_s;
    }
    void checks() {
        QFETCH(QString, stored);
        QFETCH(QList<int>, taps);
        QFETCH(QString, result);
        QJsonValue answer = value(stored);
        for (int tap : taps) {
            answer = WorksheetAnswers::checkToggled(answer, tap);
        }
        QCOMPARE(text(answer), result);
    }
    void checkPositionsRead() {
        QCOMPARE(WorksheetAnswers::checkPositions(value(u"[3,\"1\",\"x\",2.5]"_s)), QList<int>({3, 1, -1, -1}));
        QCOMPARE(WorksheetAnswers::checkPositions(value(u"7"_s)), QList<int>());
    }

    // List questions: n entries from what is stored, a change stores all n.
    void lists() {
        const QJsonValue two = value(u"[\"tea\",\"rice\"]"_s);
        QCOMPARE(WorksheetAnswers::listEntries(two, 3), QStringList({u"tea"_s, u"rice"_s, u""_s}));
        QCOMPARE(text(WorksheetAnswers::listChanged(two, 3, 2, u"dal"_s)), u"[\"tea\",\"rice\",\"dal\"]"_s);
        QCOMPARE(text(WorksheetAnswers::listChanged(two, 3, 0, u""_s)), u"[\"\",\"rice\",\"\"]"_s);
        QCOMPARE(WorksheetAnswers::listEntries(value(u"\"tea\""_s), 2), QStringList({u""_s, u""_s}));
        QCOMPARE(WorksheetAnswers::listEntries(value(u"[1,null]"_s), 2), QStringList({u"1"_s, u""_s}));
        QVERIFY(WorksheetAnswers::listEntries(two, 0).isEmpty());
        // A wild count from the service does not build a field per entry.
        QCOMPARE(WorksheetAnswers::listEntries(two, 1000000).size(), 100);
    }

    // The PDF lands in the documents folder whatever the worksheet number holds.
    void pdfFileNames_data() {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("name");
        QTest::newRow("number") << u"3"_s << u"worksheet-3.pdf"_s;
        QTest::newRow("empty") << u""_s << u"worksheet-.pdf"_s;
        QTest::newRow("parent folder") << u"../x"_s << u"worksheet-x.pdf"_s;
        QTest::newRow("folder") << u"a/b"_s << u"worksheet-ab.pdf"_s;
        QTest::newRow("back slashes and drive") << u"C:\\..\\..\\evil"_s << u"worksheet-C.evil.pdf"_s;
        QTest::newRow("dots only") << u"...."_s << u"worksheet-.pdf"_s;
        QTest::newRow("trailing dot") << u"3."_s << u"worksheet-3.pdf"_s;
        QTest::newRow("kept characters") << u"A-2_b.1"_s << u"worksheet-A-2_b.1.pdf"_s;
        QTest::newRow("Devanagari") << u"३ क"_s << u"worksheet-३क.pdf"_s;
        QTest::newRow("long") << QString(300, u'7') << u"worksheet-"_s + QString(100, u'7') + u".pdf"_s;
    }
    void pdfFileNames() {
        QFETCH(QString, num);
        QFETCH(QString, name);
        QCOMPARE(WorksheetAnswers::pdfFileName(num), name);
    }

    // The working answers: a copy of those given, each form through `set`, empty ones removed,
    // every change marked; the fields keep the texts they were last built with.
    void workingAnswers() {
        WorksheetAnswers rules;
        const QJsonObject given{{u"0"_s, u"Hello"_s}, {u"4"_s, QJsonArray{u"tea"_s, u"rice"_s}}};
        rules.setGivenAnswers(given);
        rules.setGivenDone(true);
        rules.setWorksheet(viewOf<Worksheet>(QJsonDocument::fromJson(R"({"num":"2","questions":[
            {"i":0,"q":"Your name?","type":"text"},{"i":4,"q":"Three foods","type":"list","n":"3"}]})")
                                                 .object()));
        rules.componentComplete();
        QCOMPARE(rules.answers(), given);
        QVERIFY(rules.done());
        QVERIFY(!rules.unsaved());
        QCOMPARE(rules.questions().size(), 2);
        QCOMPARE(rules.questions().at(1).toMap().value(u"heading"_s).toString(), u"5. Three foods"_s);
        QCOMPARE(rules.questions().at(1).toMap().value(u"n"_s).toInt(), 3);

        QSignalSpy changed(&rules, &WorksheetAnswers::answerChanged);
        rules.setText(u"0"_s, u""_s);
        QVERIFY(!rules.answers().contains(u"0"_s));
        QVERIFY(rules.unsaved());
        rules.setNumber(u"1"_s, u"1,250.5"_s);
        QCOMPARE(rules.answers().value(u"1"_s).toDouble(), 1250.5);
        rules.setNumber(u"1"_s, u"abc"_s);
        QVERIFY(!rules.answers().contains(u"1"_s));
        rules.tapChip(u"2"_s, 4);
        rules.tapChip(u"2"_s, 4);
        QVERIFY(!rules.answers().contains(u"2"_s));
        rules.toggleCheck(u"3"_s, 3);
        rules.toggleCheck(u"3"_s, 0);
        QCOMPARE(rules.answers().value(u"3"_s).toArray(), QJsonArray({0, 3}));
        QVERIFY(rules.ticked(u"3"_s, 0) && !rules.ticked(u"3"_s, 1));
        rules.setEntry(u"4"_s, 3, 2, u"dal"_s);
        QCOMPARE(rules.answers().value(u"4"_s).toArray(), QJsonArray({u"tea"_s, u"rice"_s, u"dal"_s}));
        QCOMPARE(changed.count(), 8);
        QCOMPARE(changed.last().first().toString(), u"4"_s);
        QCOMPARE(rules.count(), 2);
        QVERIFY(rules.canFinish());
        QCOMPARE(given.value(u"0"_s).toString(), u"Hello"_s); // the given map is a copy

        QCOMPARE(rules.fieldText(u"1"_s, u""_s), u""_s);
        rules.keepFieldText(u"1"_s, u"abc"_s);
        QCOMPARE(rules.fieldText(u"1"_s, u"other"_s), u"abc"_s);
    }

    // A worksheet whose questions cannot be read shows none, and says nothing is wrong.
    void unreadableQuestions() {
        WorksheetAnswers rules;
        rules.setWorksheet(viewOf<Worksheet>(QJsonDocument::fromJson(R"({"questions":[1,2]})").object()));
        QVERIFY(rules.questions().isEmpty());
    }

    // Answers typed while a draft was on its way are still unsaved when it arrives: leaving
    // then saves them instead of closing.
    void typingDuringASaveStaysUnsaved() {
        ScriptedServer server;
        server.reply("/api/v1/learning/lesson/7/worksheet", 200, R"({"ok":true})");
        server.delay("/api/v1/learning/lesson/7/worksheet", 300);
        Device device(server.base());
        device.signIn();
        WorksheetAnswers rules;
        rules.setLearning(device.learning.get());
        rules.setLessonId(7);
        rules.componentComplete();
        QSignalSpy snack(&rules, &WorksheetAnswers::snack);
        QSignalSpy closing(&rules, &WorksheetAnswers::closeRequested);
        rules.setText(u"0"_s, u"first"_s);
        rules.save();
        QVERIFY(rules.busy() && !rules.canFinish());
        rules.setText(u"0"_s, u"first and more"_s);
        QTRY_VERIFY(!rules.busy());
        QCOMPARE(snack.value(0).value(0).toString(), u"Worksheet saved"_s);
        QVERIFY(rules.unsaved());
        rules.leave();
        QTRY_COMPARE(closing.count(), 1);
        QCOMPARE(server.requests().size(), 2);
        const QJsonObject last = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(last.value(u"answers"_s).toObject().value(u"0"_s).toString(), u"first and more"_s);
        QCOMPARE(last.value(u"done"_s), QJsonValue(false));
    }
};

QTEST_GUILESS_MAIN(TestWorksheetAnswers)
#include "tst_worksheet_answers.moc"
