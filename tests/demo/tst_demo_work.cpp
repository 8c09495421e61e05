/*
 * Drives the quizzes, worksheets and certificates of the real service over HTTP and compares each
 * reply with what the outline, catalogue, lesson or public page shows afterwards. Each test or
 * data row starts its own DemoRun from the sample state, so the order of tests does not matter;
 * only scoreSurvivesRestart() lets two runs share a state file. Most helpers send a fresh request
 * at each call, so they must be called after the change they are to show. A row that is not found
 * comes back as an empty object, whose fields read as undefined rather than null.
 */
#include "demo_run.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The demo service's quiz, worksheet and certificate endpoints over real HTTP:
// quizzes without their answers, scores (fractions too) kept on the outline and
// across a restart, worksheet answers saved directly and through the sync, the
// worksheet PDF in both languages, certificates earned or not, and the public
// check page. The sample learner has passed quizzes 7101 (80) and 7301 (90),
// failed 7201 (40), and completed course 103 with certificate TAV-103-0C7B9CE4.
namespace {

// Used for the certificate rows and for the check page rows, so both speak of the same
// certificate. It has to match the one in the service's sample data.
const QString vastuSerial = u"TAV-103-0C7B9CE4"_s;

// The right option of every question of quizzes 7101 (5 questions, pass mark
// 60) and 7102 (6 questions, pass mark 70), by question id.
QJsonObject rightAnswers(int quizId) {
    if (quizId == 7101)
        return {{u"1"_s, 1}, {u"2"_s, 2}, {u"3"_s, 2}, {u"4"_s, 1}, {u"5"_s, 1}};
    // Any id other than 7101 gets these six answers, so a third quiz needs a branch of its own.
    return {{u"1"_s, 1}, {u"2"_s, 2}, {u"3"_s, 1}, {u"4"_s, 2}, {u"5"_s, 1}, {u"6"_s, 2}};
}

// The right answers with the given questions answered wrong (option 0 is
// wrong in both quizzes).
QJsonObject answersWithWrong(int quizId, const QStringList &wrong) {
    // insert() replaces the value under an existing key. An id that the quiz does not have would
    // be added as an extra answer instead.
    QJsonObject answers = rightAnswers(quizId);
    for (const QString &id : wrong)
        answers.insert(id, 0);
    return answers;
}

QJsonObject outline(DemoRun &demo, int courseId) {
    return demo.get(u"course/"_s + QString::number(courseId)).body;
}

// The quiz's row on its course's outline (quiz 7101 is of course 101, 7201 of 102).
QJsonObject quizRow(DemoRun &demo, int quizId) {
    // The course follows from the quiz number by whole division: 7101 / 100 is 71, and 30 + 71
    // gives 101; 7201 gives 102 in the same way. A quiz numbered otherwise would be looked for on
    // the wrong course.
    for (const QJsonValue quiz : outline(demo, 30 + quizId / 100).value(u"quizzes").toArray()) {
        if (quiz[u"id"].toInt() == quizId)
            return quiz.toObject();
    }
    return {};
}

// Works on the outline it is given and sends no request, so pass a freshly fetched one after a
// change.
QJsonObject lessonRef(const QJsonObject &outline, int lessonId) {
    for (const QJsonValue section : outline.value(u"sections").toArray()) {
        for (const QJsonValue lesson : section[u"lessons"].toArray()) {
            if (lesson[u"id"].toInt() == lessonId)
                return lesson.toObject();
        }
    }
    return {};
}

// A reply without a lesson, such as an error, gives an empty object.
QJsonObject lesson(DemoRun &demo, int lessonId) {
    return demo.get(u"lesson/"_s + QString::number(lessonId)).body.value(u"lesson").toObject();
}

// The course's entry in the catalogue, which carries the serial of an earned certificate or null.
QJsonObject card(DemoRun &demo, int courseId) {
    for (const QJsonValue course : demo.get(u"courses"_s).body.value(u"courses").toArray()) {
        if (course[u"id"].toInt() == courseId)
            return course.toObject();
    }
    return {};
}

} // namespace

class TestDemoWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quizHidesItsAnswers_data() {
        QTest::addColumn<int>("quizId");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("passed");
        QTest::newRow("passed before") << 7101 << 200 << true;
        QTest::newRow("failed before") << 7201 << 200 << false;
        // A quiz that was never tried reads as not passed, just like a failed one.
        QTest::newRow("never tried") << 7102 << 200 << false;
        QTest::newRow("unknown quiz") << 99999 << 404 << false;
    }
    void quizHidesItsAnswers() {
        QFETCH(int, quizId);
        QFETCH(int, status);
        QFETCH(bool, passed);
        DemoRun demo;
        QVERIFY(demo.start());

        const DemoRun::Reply reply = demo.get(u"quiz/"_s + QString::number(quizId));
        QCOMPARE(reply.status, status);
        if (status != 200) {
            QVERIFY(!reply.body.value(u"error").toString().isEmpty());
            // An unknown quiz has no outline row, so the comparisons below would have nothing to
            // work on.
            return;
        }
        const QJsonObject quiz = reply.body.value(u"quiz").toObject();
        // The outline is the second source: title, pass mark and number of questions must agree
        // between the two replies.
        const QJsonObject row = quizRow(demo, quizId);
        QCOMPARE(quiz.value(u"id").toInt(), quizId);
        QCOMPARE(quiz.value(u"title"), row.value(u"title"));
        QCOMPARE(quiz.value(u"pass_pct"), row.value(u"pass_pct"));
        QCOMPARE(quiz.value(u"passed").toBool(), passed);
        const QJsonArray questions = quiz.value(u"questions").toArray();
        QCOMPARE(questions.size(), row.value(u"count").toInt());
        for (const QJsonValue question : questions) {
            // keys() comes sorted, and the comparison is exact, so an added key that gave away the
            // right option would fail here.
            QCOMPARE(question.toObject().keys(), QStringList({u"id"_s, u"options"_s, u"text"_s}));
            QVERIFY(question[u"options"].toArray().size() >= 2);
        }
    }

    // Each row submits once; the reply's score and the outline's row after it.
    void submit_data() {
        // For a refused row, score and passed are not the reply's but what the outline must still
        // show: the sample's 80 and passed for quiz 7101.
        QTest::addColumn<int>("quizId");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("score");
        QTest::addColumn<bool>("passed");
        const auto answers = [](const QJsonObject &given) { return QJsonObject{{u"answers"_s, given}}; };
        QTest::newRow("every answer right") << 7101 << answers(rightAnswers(7101)) << 200 << 100.0 << true;
        // Three right of five is 60, and reaching the mark exactly is enough to pass.
        QTest::newRow("exactly the pass mark")
            << 7101 << answers(answersWithWrong(7101, {u"4"_s, u"5"_s})) << 200 << 60.0 << true;
        // Four right of six is 66.67, which must not be rounded up to the mark of 70.
        QTest::newRow("two thirds, under the mark of 70")
            << 7102 << answers(answersWithWrong(7102, {u"1"_s, u"6"_s})) << 200 << 400.0 / 6 << false;
        // Five right of six is 83.33, above the mark.
        QTest::newRow("five sixths") << 7102 << answers(answersWithWrong(7102, {u"3"_s})) << 200 << 500.0 / 6
                                     << true;
        // Only question 2 counts. Question 1 has the right option as text, 3 a fraction, 4 null, 5
        // is missing, and 9 is not in the quiz: one right of five is 20.
        QTest::newRow("answers of the wrong kind count wrong")
            << 7101
            << answers({{u"1"_s, u"1"_s}, {u"2"_s, 2}, {u"3"_s, 2.5}, {u"4"_s, QJsonValue()}, {u"9"_s, 1}})
            << 200 << 20.0 << false;
        // An empty set of answers is a valid try. Its 0 replaces the better 80 of the sample, so
        // the last score is kept and not the best.
        QTest::newRow("nothing answered") << 7101 << answers({}) << 200 << 0.0 << false;
        // These are the right options, but a list is refused outright and is not scored by
        // position.
        QTest::newRow("answers as a list")
            << 7101 << QJsonObject{{u"answers"_s, QJsonArray{1, 2, 2, 1, 1}}} << 400 << 80.0 << true;
        QTest::newRow("no answers") << 7101 << QJsonObject() << 400 << 80.0 << true;
        QTest::newRow("unknown quiz") << 99999 << answers({}) << 404 << 0.0 << false;
    }
    void submit() {
        QFETCH(int, quizId);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(double, score);
        QFETCH(bool, passed);
        DemoRun demo;
        QVERIFY(demo.start());

        const DemoRun::Reply reply = demo.post(u"quiz/%1/submit"_s.arg(quizId), body);
        QCOMPARE(reply.status, status);
        // The quiz is on no outline, so there is no kept score to look up.
        if (status == 404)
            return;
        if (status == 200) {
            QCOMPARE(reply.body.keys(), QStringList({u"passed"_s, u"score"_s}));
            // QCOMPARE allows doubles a tiny relative difference, so the service may work out
            // 400.0 / 6 in another order of steps.
            QCOMPARE(reply.body.value(u"score").toDouble(), score);
            QCOMPARE(reply.body.value(u"passed").toBool(), passed);
        } else {
            QVERIFY(!reply.body.value(u"error").toString().isEmpty());
        }
        // The outline shows the kept score (the sample's after a refusal) cut
        // to whole percent, and the quiz says whether it passed.
        const QJsonObject row = quizRow(demo, quizId);
        // toInteger() gives its default of -1 for a missing or fractional value, so the outline
        // has to hold a whole number. The cast cuts in the same way: 66.67 is expected as 66 and
        // 83.33 as 83.
        QCOMPARE(row.value(u"score").toInteger(-1), static_cast<qint64>(score));
        QCOMPARE(row.value(u"passed").toBool(), passed);
        QCOMPARE(demo.get(u"quiz/"_s + QString::number(quizId)).body[u"quiz"][u"passed"].toBool(), passed);
    }

    // Killed, not stopped: the state file already holds the score.
    void scoreSurvivesRestart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file does not exist yet; the first service creates it and the second one reads it.
        const QStringList options{u"--state"_s, dir.filePath(u"state.json"_s)};
        {
            DemoRun demo;
            QVERIFY(demo.start(options));
            const QJsonObject body{{u"answers"_s, answersWithWrong(7102, {u"2"_s})}};
            QCOMPARE(demo.post(u"quiz/7102/submit"_s, body).body.value(u"score").toDouble(), 500.0 / 6);
            // Nothing is sent between the reply and the kill, so the score must be in the file by
            // the time the reply arrives.
            demo.kill();
        }
        DemoRun again;
        QVERIFY(again.start(options));
        const QJsonObject row = quizRow(again, 7102);
        // The score was 83.33, and the outline cuts it to whole percent.
        QCOMPARE(row.value(u"score").toInteger(-1), 83);
        QVERIFY(row.value(u"passed").toBool());
        QVERIFY(again.get(u"quiz/7102"_s).body[u"quiz"][u"passed"].toBool());
    }

    // Saved directly, then replaced by a draft that comes through the sync:
    // both land where the lesson and the outline read them.
    void worksheetSavedAndSynced() {
        DemoRun demo;
        QVERIFY(demo.start());
        // A number, a list with empty places and another number: the answers must come back
        // exactly as sent, empty texts included.
        const QJsonObject finished{{u"0"_s, 12},
                                   {u"1"_s, QJsonArray{u"commute"_s, u"deadline"_s, u""_s, u""_s, u""_s}},
                                   {u"2"_s, 1}};
        const DemoRun::Reply saved =
            demo.post(u"lesson/1010/worksheet"_s, {{u"answers"_s, finished}, {u"done"_s, true}});
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.body, QJsonObject({{u"ok"_s, true}}));
        QCOMPARE(lesson(demo, 1010).value(u"worksheet_answers").toObject(), finished);
        QVERIFY(lesson(demo, 1010).value(u"worksheet_done").toBool());
        QCOMPARE(lessonRef(outline(demo, 101), 1010).value(u"worksheet").toString(), u"done"_s);

        // This draft shares no key with the first answers. Finding it alone afterwards shows that
        // the sync replaces the answers and does not merge them.
        const QJsonObject draft{{u"3"_s, u"Speaking without notes."_s}};
        const QJsonObject queued{{u"lesson_id"_s, 1010}, {u"answers"_s, draft}, {u"done"_s, false}};
        const DemoRun::Reply synced = demo.post(u"sync"_s, {{u"worksheets"_s, QJsonArray{queued}}});
        QCOMPARE(synced.status, 200);
        QCOMPARE(lesson(demo, 1010).value(u"worksheet_answers").toObject(), draft);
        // The draft's done value of false takes back the earlier true.
        QVERIFY(!lesson(demo, 1010).value(u"worksheet_done").toBool());
        // isNull() is false for a missing key, so this also shows that the lesson's row was found
        // and holds an explicit null.
        QVERIFY(lessonRef(outline(demo, 101), 1010).value(u"worksheet").isNull());
    }

    void worksheetRefused_data() {
        QTest::addColumn<int>("lessonId");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // A body without fault, so that in the first four rows only the lesson can be the reason
        // for the refusal. The last three use lesson 1010, which does take a worksheet, so there
        // the body is the reason.
        const QJsonObject sound{{u"answers"_s, QJsonObject{{u"0"_s, 3}}}, {u"done"_s, false}};
        QTest::newRow("outside the plan") << 1008 << sound << 403;
        QTest::newRow("opens later (drip)") << 1011 << sound << 403;
        QTest::newRow("no worksheet") << 1001 << sound << 404;
        QTest::newRow("unknown lesson") << 99999 << sound << 404;
        QTest::newRow("answers as a list") << 1010 << QJsonObject{{u"answers"_s, QJsonArray{3}}} << 400;
        QTest::newRow("no answers") << 1010 << QJsonObject{{u"done"_s, true}} << 400;
        // The answers are an acceptable object here; the text in place of a boolean is enough for
        // a 400.
        QTest::newRow("done as a text")
            << 1010 << QJsonObject{{u"answers"_s, QJsonObject()}, {u"done"_s, u"yes"_s}} << 400;
    }
    void worksheetRefused() {
        QFETCH(int, lessonId);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        DemoRun demo;
        QVERIFY(demo.start());
        const DemoRun::Reply reply = demo.post(u"lesson/%1/worksheet"_s.arg(lessonId), body);
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.body.value(u"error").toString().isEmpty());
        // Lesson 1010 has no answers in the sample. For its own rows this shows that nothing was
        // saved, and for the others that nothing landed there by mistake.
        QVERIFY(lesson(demo, 1010).value(u"worksheet_answers").toObject().isEmpty());
    }

    // The Hindi document embeds the Devanagari font, the English one needs none.
    void worksheetPdf_data() {
        // Lesson 1002 has answers in the sample, while 1010 and 3007 are blank, so filled and
        // empty sheets are both printed.
        QTest::addColumn<int>("lessonId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("hindi");
        QTest::newRow("answered, English") << 1002 << u"?lang=en"_s << false;
        QTest::newRow("answered, Hindi") << 1002 << u"?lang=hi"_s << true;
        // Without a language in the query the document is the English one.
        QTest::newRow("blank, no language") << 1010 << QString() << false;
        QTest::newRow("blank, Hindi") << 3007 << u"?lang=hi"_s << true;
    }
    void worksheetPdf() {
        QFETCH(int, lessonId);
        QFETCH(QString, query);
        QFETCH(bool, hindi);
        DemoRun demo;
        QVERIFY(demo.start());
        // getRaw() starts at the service's root and not at the API base, so the path needs its
        // full prefix.
        const DemoRun::RawReply reply =
            demo.getRaw(u"/api/v1/learning/lesson/%1/worksheet.pdf"_s.arg(lessonId) + query);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.type, QByteArray("application/pdf"));
        QVERIFY(reply.bytes.startsWith("%PDF-"));
        // The end mark shows that the document arrived whole. Trimming allows for a line break
        // after it.
        QVERIFY(reply.bytes.trimmed().endsWith("%%EOF"));
        // A size beyond this bound tells a drawn page from an almost empty document; the message
        // prints the actual size when the check fails.
        QVERIFY2(reply.bytes.size() > 8000, QByteArray::number(reply.bytes.size()));
        // The font's name is searched for in the raw bytes, which works only while the PDF writes
        // it uncompressed.
        QCOMPARE(reply.bytes.contains("NotoSansDevanagari"), hindi);
    }

    void worksheetPdfRefused_data() {
        QTest::addColumn<int>("lessonId");
        QTest::addColumn<int>("status");
        QTest::newRow("no worksheet") << 1001 << 404;
        QTest::newRow("unknown lesson") << 99999 << 404;
        QTest::newRow("locked") << 1008 << 403;
    }
    // The address of a PDF still answers a refusal with JSON. The raw reply is needed here because
    // DemoRun's plain one drops the content type.
    void worksheetPdfRefused() {
        QFETCH(int, lessonId);
        QFETCH(int, status);
        DemoRun demo;
        QVERIFY(demo.start());
        const DemoRun::RawReply reply =
            demo.getRaw(u"/api/v1/learning/lesson/%1/worksheet.pdf?lang=hi"_s.arg(lessonId));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.type, QByteArray("application/json"));
        QVERIFY(!QJsonDocument::fromJson(reply.bytes)[u"error"].toString().isEmpty());
    }

    void certificate_data() {
        QTest::addColumn<int>("courseId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject vastu{
            {u"name"_s, u"Asha Verma"_s},
            {u"course"_s, u"Practical Vastu for Homes and Plots"_s},
            {u"store"_s, u"Tavrino"_s},
            {u"serial"_s, vastuSerial},
            {u"verify_url"_s, QString(u"/verify/"_s + vastuSerial)},
            {u"consultant"_s, true},
            {u"tier_label"_s, u"Consultant"_s},
            {u"issued_at"_s, u"2026-11-28T09:12:00Z"_s},
        };
        // An unearned certificate is a normal reply with status 200: earned is false and a
        // sentence says what is left to do.
        const auto notYet = [](const QString &reason) {
            return QJsonObject{{u"earned"_s, false}, {u"reason"_s, reason}};
        };
        QTest::newRow("complete course")
            << 103 << 200 << QJsonObject{{u"earned"_s, true}, {u"certificate"_s, vastu}};
        // The sentence is compared letter for letter, so the counts and the choice between "quiz"
        // and "quizzes" are part of the check.
        QTest::newRow("lessons and a quiz to go")
            << 101 << 200 << notYet(u"Finish 6 more lessons and pass 1 quiz to earn this certificate."_s);
        QTest::newRow("track not chosen")
            << 102 << 200
            << notYet(
                   u"Choose your track, finish 6 more lessons and pass 2 quizzes to earn this certificate."_s);
        // The empty object is never compared, as the test ends after the status.
        QTest::newRow("course not bought") << 104 << 404 << QJsonObject();
    }
    void certificate() {
        QFETCH(int, courseId);
        QFETCH(int, status);
        QFETCH(QJsonObject, expected);
        DemoRun demo;
        QVERIFY(demo.start());
        const DemoRun::Reply reply = demo.get(u"certificate/"_s + QString::number(courseId));
        QCOMPARE(reply.status, status);
        if (status != 200)
            return;
        QCOMPARE(reply.body, expected);
        // For a course without a certificate this is an empty text, and a null on the card reads
        // as an empty text too, so one comparison serves both cases.
        const QString serial = expected[u"certificate"][u"serial"].toString();
        QCOMPARE(card(demo, courseId).value(u"certificate").toString(), serial);
    }

    // Course 101 on a day after its drip dates: the last lessons, then the
    // last quiz, earn the certificate at that moment; a worse try later keeps it.
    void certificateEarnedByFinishing() {
        DemoRun demo;
        // DemoRun passes its own --today first and puts this one after it, so the test needs the
        // service to take the last one given.
        QVERIFY(demo.start({u"--today"_s, u"2027-02-01"_s}));
        // The six lessons that certificate_data() counts as missing for course 101. Lesson 1011 is
        // refused on the usual date and opens only because of the later one.
        for (int lessonId : {1005, 1006, 1007, 1010, 1011, 1012})
            QCOMPARE(demo.post(u"lesson/%1/complete"_s.arg(lessonId)).status, 200);
        // Quiz 7101 was passed in the sample, so 7102 is the one left. With the lessons done, the
        // sentence no longer mentions them.
        QCOMPARE(demo.get(u"certificate/101"_s).body.value(u"reason").toString(),
                 u"Pass 1 quiz to earn this certificate."_s);
        // Finishing the lessons must not issue the certificate yet; the card holds an explicit
        // null until the quiz is passed.
        QVERIFY(card(demo, 101).value(u"certificate").isNull());

        // The issue time comes from the real clock and not from the pinned date. It may be written
        // in whole seconds, so a second is taken off; otherwise a certificate issued within this
        // same second could seem older than the test.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QVERIFY(
            demo.post(u"quiz/7102/submit"_s, {{u"answers"_s, rightAnswers(7102)}}).body[u"passed"].toBool());
        const QJsonObject earned = demo.get(u"certificate/101"_s).body;
        QVERIFY(earned.value(u"earned").toBool());
        const QJsonObject certificate = earned.value(u"certificate").toObject();
        const QDateTime issued =
            QDateTime::fromString(certificate.value(u"issued_at").toString(), Qt::ISODate);
        QVERIFY(issued >= before && issued <= QDateTime::currentDateTimeUtc());
        // Times are compared as instants, whatever their zone, so the check above would also
        // accept a local time with an offset.
        QCOMPARE(issued.timeSpec(), Qt::UTC);
        QVERIFY(!certificate.value(u"consultant").toBool());
        QCOMPARE(certificate.value(u"tier_label").toString(), u"Plus"_s);
        // Only the start of the serial is known beforehand. The full one is taken from the reply
        // and must also be on the card and open the public page.
        const QString serial = certificate.value(u"serial").toString();
        QVERIFY(serial.startsWith(u"TAV-101-"_s));
        QCOMPARE(card(demo, 101).value(u"certificate").toString(), serial);
        QCOMPARE(demo.getRaw(u"/verify/"_s + serial, false).status, 200);

        // This empty try scores 0 and fails the quiz. The next line compares the whole certificate
        // reply, so serial and issue time must stay the same and it is not issued anew.
        QCOMPARE(demo.post(u"quiz/7102/submit"_s, {{u"answers"_s, QJsonObject()}}).status, 200);
        QCOMPARE(demo.get(u"certificate/101"_s).body, earned);
    }

    void verifyPage_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("texts");
        const QStringList valid{
            u"Valid certificate"_s, u"Asha Verma"_s,  u"Practical Vastu for Homes and Plots"_s,
            u"Tavrino"_s,           u"28 Nov 2026"_s, vastuSerial};
        QTest::newRow("issued") << vastuSerial << 200 << valid;
        // The lookup ignores case, while the page must still show the serial in its stored
        // capitals, because the expected texts are the same.
        QTest::newRow("typed in lower case") << vastuSerial.toLower() << 200 << valid;
        QTest::newRow("unknown number")
            << u"TAV-103-00000000"_s << 404 << QStringList{u"No certificate with this number."_s};
        // The angle brackets go out percent-encoded in the path. The page has to repeat the number
        // with them as HTML entities, so that a browser shows them as text and not as a tag.
        QTest::newRow("markup in the number")
            << u"%3Cb%3Ebold"_s << 404
            << QStringList{u"No certificate with this number."_s, u"&lt;b&gt;bold"_s};
    }
    // A page for anybody who holds the link: no token.
    void verifyPage() {
        QFETCH(QString, serial);
        QFETCH(int, status);
        QFETCH(QStringList, texts);
        DemoRun demo;
        QVERIFY(demo.start());
        const DemoRun::RawReply reply = demo.getRaw(u"/verify/"_s + serial, false);
        QCOMPARE(reply.status, status);
        // An unknown number gets an HTML page as well, unlike the JSON errors of the API.
        QCOMPARE(reply.type, QByteArray("text/html; charset=utf-8"));
        const QString page = QString::fromUtf8(reply.bytes);
        QVERIFY(page.startsWith(u"<!doctype html>"_s));
        // Every expected text has to be on the page; the message names the one that is missing.
        for (const QString &text : texts)
            QVERIFY2(page.contains(text), qPrintable(text));
    }
};

// Runs without a GUI, as HTTP and processes need only a core application. The moc include has to
// follow because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDemoWork)
#include "tst_demo_work.moc"
