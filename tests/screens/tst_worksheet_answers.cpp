// The worksheet screen's rules without a window: the answer each question type stores, when an
// answer counts as empty, the texts fields start with, number fields holding a text that is not
// a number, the PDF's file name and the free name it is written under, the working answers
// against the ones the screen was given, a save that answers after the learner typed on, and
// the draft that closing the window saves (sent, or kept on the device when the service is slow
// or gone).

#include "device.h"
#include "open_work.h"
#include "screens/worksheet_answers.h"
#include "scripted_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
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
        // The digits of every script count, as in the practice dialog.
        QTest::newRow("Devanagari digits") << u"२५"_s << u"25"_s;
        QTest::newRow("Bengali with a point") << u"১২.৫"_s << u"12.5"_s;
        QTest::newRow("Tamil grouped") << u"௧,௦௦௦"_s << u"1000"_s;
        QTest::newRow("superscript is no digit") << u"2²"_s << u"none"_s;
        QTest::newRow("letters then digits") << u"abc35"_s << u"none"_s;
    }
    void numberAnswers() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(text(WorksheetAnswers::numberAnswer(typed)), stored);
        // What does not read as a number is wrong, unless there is nothing to read.
        QCOMPARE(WorksheetAnswers::isWrongNumber(typed), stored == u"none" && !typed.trimmed().isEmpty());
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
        QCOMPARE(WorksheetAnswers::checkPositions(value(u"[3,\"1\",\"x\",2.5]"_s)),
                 QList<int>({3, 1, -1, -1}));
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

    // The PDF is named after the lesson, made safe; with nothing of the title left, after the
    // worksheet's number. Either way it lands in the documents folder.
    void pdfFileNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << u"Phone calls at work"_s << u"7"_s << u"Phone calls at work.pdf"_s;
        QTest::newRow("refused characters part words")
            << u"Work: calls/hello? \"yes\" <no> a|b*"_s << u"7"_s << u"Work calls hello yes no a b.pdf"_s;
        QTest::newRow("parent folders") << u"../../etc/passwd"_s << u"7"_s << u"etc passwd.pdf"_s;
        QTest::newRow("back slashes and drive") << u"C:\\..\\evil"_s << u"7"_s << u"C evil.pdf"_s;
        // A right-to-left override would show "Planexe.pdf" as "Plan" + "fdp.exe".
        QTest::newRow("control and direction characters")
            << u"Plan\u202Efdp.exe\nA\u0007B"_s << u"7"_s << u"Planfdp.exe A B.pdf"_s;
        QTest::newRow("blanks collapse") << u"  A \t  B  "_s << u"7"_s << u"A B.pdf"_s;
        QTest::newRow("no hidden file, no trailing dot")
            << u".hidden notes. . ."_s << u"7"_s << u"hidden notes.pdf"_s;
        QTest::newRow("leading dash") << u"--help"_s << u"7"_s << u"help.pdf"_s;
        QTest::newRow("Hindi keeps its signs and joiners")
            << u"फ़ोन पर बात: भाग २ क्\u200Dष"_s << u"7"_s << u"फ़ोन पर बात भाग २ क्\u200Dष.pdf"_s;
        QTest::newRow("emoji") << u"📞 Calls"_s << u"7"_s << u"📞 Calls.pdf"_s;
        QTest::newRow("long, cut between letters")
            << QString(u"कि"_s).repeated(100) << u"7"_s << QString(u"कि"_s).repeated(36) + u".pdf"_s;
        QTest::newRow("long, a letter not split") << u"a"_s + QString(u"कि"_s).repeated(100) << u"7"_s
                                                  << u"a"_s + QString(u"कि"_s).repeated(35) + u".pdf"_s;
        QTest::newRow("device name") << u"CON"_s << u"3"_s << u"worksheet-3.pdf"_s;
        QTest::newRow("device name with extension") << u"nul.txt"_s << u"3"_s << u"worksheet-3.pdf"_s;
        // Nothing of the title left: the worksheet's number, as safe.
        QTest::newRow("no title") << u""_s << u"3"_s << u"worksheet-3.pdf"_s;
        QTest::newRow("dots only") << u"...."_s << u"...."_s << u"worksheet-.pdf"_s;
        QTest::newRow("separators only") << u"/ \\ /"_s << u"../x"_s << u"worksheet-x.pdf"_s;
        QTest::newRow("number with a folder") << u""_s << u"a/b"_s << u"worksheet-ab.pdf"_s;
        QTest::newRow("number with a drive") << u""_s << u"C:\\..\\..\\evil"_s << u"worksheet-C.evil.pdf"_s;
        QTest::newRow("number in Devanagari") << u""_s << u"३ क"_s << u"worksheet-३क.pdf"_s;
        QTest::newRow("long number") << u""_s << QString(300, u'7')
                                     << u"worksheet-"_s + QString(100, u'7') + u".pdf"_s;
    }
    void pdfFileNames() {
        QFETCH(QString, title);
        QFETCH(QString, num);
        QFETCH(QString, name);
        QCOMPARE(WorksheetAnswers::pdfFileName(title, num), name);
    }

    // A different file of that name is never replaced: " (2)", " (3)" follow; the same
    // document saved again takes its old place; a folder or a link of that name is passed by.
    void freePdfPaths() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        const auto free = [&](const QString &name, const QByteArray &bytes) {
            return QFileInfo(WorksheetAnswers::freePdfPath(dir.path(), name, bytes)).fileName();
        };
        QCOMPARE(free(u"Calls.pdf"_s, "new"), u"Calls.pdf"_s);
        write(u"Calls.pdf"_s, "old");
        QCOMPARE(free(u"Calls.pdf"_s, "new"), u"Calls (2).pdf"_s);
        QCOMPARE(free(u"Calls.pdf"_s, "old"), u"Calls.pdf"_s);
        QCOMPARE(free(u"Calls.pdf"_s, "ol"), u"Calls (2).pdf"_s);
        write(u"Calls (2).pdf"_s, "new");
        QCOMPARE(free(u"Calls.pdf"_s, "new"), u"Calls (2).pdf"_s);
        QCOMPARE(free(u"Calls.pdf"_s, "third"), u"Calls (3).pdf"_s);
        QVERIFY(folder.mkdir(u"Folder.pdf"_s));
        QCOMPARE(free(u"Folder.pdf"_s, "x"), u"Folder (2).pdf"_s);
        write(u"target"_s, "x");
        QVERIFY(QFile::link(folder.filePath(u"target"_s), folder.filePath(u"Link.pdf"_s)));
        QCOMPARE(free(u"Link.pdf"_s, "x"), u"Link (2).pdf"_s);
        // A title with a placeholder in it is kept as it is.
        write(u"50%1 off.pdf"_s, "a");
        QCOMPARE(free(u"50%1 off.pdf"_s, "b"), u"50%1 off (2).pdf"_s);
        QCOMPARE(QFile(folder.filePath(u"Calls.pdf"_s)).size(), 3); // nothing was written over
    }

    // The working answers: a copy of those given, each form through `set`, empty ones removed,
    // every change marked; the fields keep the texts they were last built with.
    void workingAnswers() {
        WorksheetAnswers rules;
        const QJsonObject given{{u"0"_s, u"Hello"_s}, {u"4"_s, QJsonArray{u"tea"_s, u"rice"_s}}};
        rules.setGivenAnswers(given);
        rules.setGivenDone(true);
        rules.setWorksheet(fromJson<Worksheet>(QJsonDocument::fromJson(R"({"num":"2","questions":[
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
        QVERIFY(!rules.valid());
        rules.setNumber(u"1"_s, u""_s);
        QVERIFY(rules.valid());
        rules.tapChip(u"2"_s, 4);
        rules.tapChip(u"2"_s, 4);
        QVERIFY(!rules.answers().contains(u"2"_s));
        rules.toggleCheck(u"3"_s, 3);
        rules.toggleCheck(u"3"_s, 0);
        QCOMPARE(rules.answers().value(u"3"_s).toArray(), QJsonArray({0, 3}));
        QVERIFY(rules.ticked(u"3"_s, 0) && !rules.ticked(u"3"_s, 1));
        rules.setEntry(u"4"_s, 3, 2, u"dal"_s);
        QCOMPARE(rules.answers().value(u"4"_s).toArray(), QJsonArray({u"tea"_s, u"rice"_s, u"dal"_s}));
        QCOMPARE(changed.count(), 9);
        QCOMPARE(changed.last().first().toString(), u"4"_s);
        QCOMPARE(rules.count(), 2);
        QVERIFY(rules.canFinish());
        QCOMPARE(given.value(u"0"_s).toString(), u"Hello"_s); // the given map is a copy

        QCOMPARE(rules.fieldText(u"1"_s, u""_s), u""_s);
        rules.keepFieldText(u"1"_s, u"abc"_s);
        QCOMPARE(rules.fieldText(u"1"_s, u"other"_s), u"abc"_s);
    }

    // A number field holding "abc35" keeps the text and says so; nothing the learner saves by
    // hand leaves it out (Save draft, Finish, the PDF's save are off), while a draft on leaving
    // carries it as typed. A draft saved that way opens with the text and the same line.
    void wrongNumbers() {
        const Worksheet sheet = fromJson<Worksheet>(QJsonDocument::fromJson(R"({"num":"2","questions":[
            {"i":0,"q":"Your name?","type":"text"},{"i":1,"q":"Calls a day","type":"number"}]})")
                                                        .object());
        WorksheetAnswers rules;
        rules.setWorksheet(sheet);
        rules.componentComplete();
        rules.setText(u"0"_s, u"Asha"_s);
        rules.setNumber(u"1"_s, u"abc35"_s);
        QVERIFY(!rules.valid());
        QVERIFY(!rules.canSave() && !rules.canFinish() && !rules.canExport());
        QVERIFY(!rules.answers().contains(u"1"_s));
        QCOMPARE(rules.numberError(u"1"_s), WorksheetAnswers::wrongNumberText());
        QCOMPARE(rules.numberError(u"0"_s), QString());
        QCOMPARE(rules.firstTextOf(u"1"_s), u"abc35"_s);
        QCOMPARE(rules.draftAnswers(), QJsonObject({{u"0"_s, u"Asha"_s}, {u"1"_s, u"abc35"_s}}));

        rules.setNumber(u"1"_s, u"३५"_s);
        QVERIFY(rules.valid() && rules.canSave() && rules.canFinish() && rules.canExport());
        QCOMPARE(rules.answers().value(u"1"_s), QJsonValue(35));
        QCOMPARE(rules.numberError(u"1"_s), QString());
        rules.setNumber(u"1"_s, u"x"_s);
        rules.setNumber(u"1"_s, u"  "_s); // cleared: nothing to mend
        QVERIFY(rules.valid() && rules.canFinish());
        QCOMPARE(rules.draftAnswers(), QJsonObject({{u"0"_s, u"Asha"_s}}));

        WorksheetAnswers reopened;
        reopened.setGivenAnswers({{u"1"_s, u"abc35"_s}, {u"0"_s, u"Asha"_s}});
        reopened.setWorksheet(sheet);
        reopened.componentComplete();
        QCOMPARE(reopened.firstTextOf(u"1"_s), u"abc35"_s);
        QVERIFY(!reopened.valid() && !reopened.canFinish());
        QVERIFY(reopened.canExport()); // nothing unsaved: the PDF saves nothing first
        QCOMPARE(reopened.draftAnswers().value(u"1"_s).toString(), u"abc35"_s);
        WorksheetAnswers numberAsText;
        numberAsText.setWorksheet(sheet);
        numberAsText.setGivenAnswers({{u"1"_s, u"35"_s}});
        numberAsText.componentComplete();
        QVERIFY(numberAsText.valid() && numberAsText.canFinish());
    }

    // Saving by hand with a wrong number sends nothing and says what to mend; Back saves the
    // draft with the text as typed.
    void wrongNumberOnSaveAndLeave() {
        ScriptedServer server;
        server.reply("/api/v1/learning/lesson/7/worksheet", 200, R"({"ok":true})");
        Device device(server.base());
        device.signIn();
        WorksheetAnswers rules;
        rules.setLearning(device.learning.get());
        rules.setLessonId(7);
        rules.componentComplete();
        QSignalSpy snack(&rules, &WorksheetAnswers::snack);
        QSignalSpy closing(&rules, &WorksheetAnswers::closeRequested);
        rules.setNumber(u"1"_s, u"12 calls"_s);
        rules.save(true);
        rules.save(false);
        QCOMPARE(snack.count(), 2);
        QCOMPARE(snack.first().first().toString(), WorksheetAnswers::wrongNumberText());
        QVERIFY(!rules.busy());
        rules.leave();
        QTRY_COMPARE(closing.count(), 1);
        QCOMPARE(server.requests().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
        QCOMPARE(body.value(u"answers"_s).toObject(), QJsonObject({{u"1"_s, u"12 calls"_s}}));
        QCOMPARE(body.value(u"done"_s), QJsonValue(false));
    }

    // Closing the window: while answers are unsaved the rules hold a saver; saving all sends
    // the draft as Back does and lets go. A service that does not answer within the close
    // limit, or none at all, leaves the draft on the device, in the queue the next sync sends.
    void closingSavesTheDraft_data() {
        QTest::addColumn<int>("service"); // 0 answers, 1 answers too late, 2 gone
        QTest::newRow("sent") << 0;
        QTest::newRow("slow: kept on the device") << 1;
        QTest::newRow("gone: kept on the device") << 2;
    }
    void closingSavesTheDraft() {
        QFETCH(int, service);
        ScriptedServer server;
        server.reply("/api/v1/learning/lesson/7/worksheet", 200, R"({"ok":true})");
        if (service == 1) {
            server.delay("/api/v1/learning/lesson/7/worksheet", 20000);
        }
        Device device(service == 2 ? u"http://127.0.0.1:%1"_s.arg(closedPort()) : server.base());
        device.signIn();
        OpenWork work;
        WorksheetAnswers rules;
        rules.setLearning(device.learning.get());
        rules.setLessonId(7);
        rules.setOpenWork(&work);
        rules.setCloseLimit(std::chrono::milliseconds(800));
        rules.componentComplete();
        QVERIFY(work.isEmpty());
        rules.setText(u"0"_s, u"Asha"_s);
        rules.setNumber(u"1"_s, u"4 or 5"_s);
        QVERIFY(work.holds(&rules));

        QElapsedTimer clock;
        clock.start();
        await(work.saveAll());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!rules.unsaved());
        QVERIFY(!work.holds(&rules));
        QVERIFY(!rules.busy());
        const QJsonObject draft{{u"0"_s, u"Asha"_s}, {u"1"_s, u"4 or 5"_s}};
        if (service == 0) {
            QCOMPARE(server.requests().size(), 1);
            const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
            QCOMPARE(body.value(u"answers"_s).toObject(), draft);
            QCOMPARE(body.value(u"done"_s), QJsonValue(false));
            QVERIFY(device.learning->outbox().wsPending().isEmpty());
        } else {
            QCOMPARE(device.learning->outbox().wsPending().value(7),
                     QJsonObject({{u"answers"_s, draft}, {u"done"_s, false}}));
            // On the device: the queue as the next start reads it.
            const QJsonObject stored =
                QJsonDocument::fromJson(
                    device.prefs->readString(u"lr.ws.pending"_s).value_or(QString()).toUtf8())
                    .object();
            QCOMPARE(stored.value(u"7"_s).toObject().value(u"answers"_s).toObject(), draft);
        }
        // Typing again holds it again; the screen closing lets go for good.
        rules.setText(u"0"_s, u"Asha V"_s);
        QVERIFY(work.holds(&rules));
        rules.setOpenWork(nullptr);
        QVERIFY(work.isEmpty());
    }

    // A worksheet whose questions cannot be read shows none, and says nothing is wrong.
    void unreadableQuestions() {
        WorksheetAnswers rules;
        rules.setWorksheet(fromJson<Worksheet>(QJsonDocument::fromJson(R"({"questions":[1,2]})").object()));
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
