/*
 * Runs the real service binary, changes the learner's progress over HTTP and reads the outcome
 * back from the outline, catalogue and lesson replies, so the stored state is checked and not just
 * the answer to a request. initTestCase() first takes a snapshot of the untouched sample, and
 * later tests compare with it or with a changed copy of it. Each test or data row starts its own
 * service, without a state file unless it passes one, so no change reaches the next row. The
 * search helpers give an empty object when nothing matches.
 */
#include "demo_run.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The demo service's progress endpoints over real HTTP: finishing lessons,
// practice and goal, the offline sync, and the state file across restarts.
// Every run pins the date to 2026-12-15 (a Tuesday), so the sample streaks are:
// course 101 streak 4, best 6, goal 5; course 102 streak 2 (Monday and
// Sunday), best 3, goal 4, one study day this week, 35 practice minutes.
namespace {

// Gives "course/102" for 102. There is no leading slash, because the base address in DemoRun
// already ends with one.
QString coursePath(int id) {
    return u"course/"_s + QString::number(id);
}

// A bad status only prints a warning, since QCOMPARE returns without a value and cannot be used in
// a helper that returns one. The caller still gets whatever body came back.
QJsonObject outline(DemoRun &demo, int courseId) {
    const DemoRun::Reply reply = demo.get(coursePath(courseId));
    if (reply.status != 200)
        qWarning("outline %d: status %d", courseId, reply.status);
    return reply.body;
}

// Fetches the catalogue anew on each call, so it shows the changes made up to then.
QJsonObject catalogueCard(DemoRun &demo, int courseId) {
    for (const QJsonValue card : demo.get(u"courses"_s).body.value(u"courses").toArray()) {
        if (card[u"id"].toInt() == courseId)
            return card.toObject();
    }
    return {};
}

// Searches an outline that was fetched before and sends no request, so the result is as old as
// that outline.
QJsonObject lessonRef(const QJsonObject &outline, int lessonId) {
    for (const QJsonValue section : outline.value(u"sections").toArray()) {
        for (const QJsonValue lesson : section[u"lessons"].toArray()) {
            if (lesson[u"id"].toInt() == lessonId)
                return lesson.toObject();
        }
    }
    return {};
}

// Everything a learner sees of their courses, to compare two runs.
QJsonObject everything(DemoRun &demo) {
    // The snapshot is keyed by "courses" and by the course ids as text, which is how the tests
    // look up "101" and "102" in it.
    QJsonObject all{{u"courses"_s, demo.get(u"courses"_s).body}};
    // Course 104 is left out because the learner has not bought it and requests for it answer 404.
    for (int id : {101, 102, 103})
        all.insert(QString::number(id), outline(demo, id));
    return all;
}

// A copy of a progress object with some keys changed; "today" stands for the
// last day of "last14".
QJsonObject changed(QJsonObject progress, const QJsonObject &changes) {
    // The progress came in by value, so these inserts leave the caller's snapshot as it was.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() != u"today") {
            progress.insert(it.key(), it.value());
            continue;
        }
        // toArray() gives a copy, so the changed list has to be put back under its key. The list
        // must not be empty, or the index would be -1.
        QJsonArray last14 = progress.value(u"last14").toArray();
        last14.replace(last14.size() - 1, it.value());
        progress.insert(u"last14"_s, last14);
    }
    return progress;
}

// The whole entry for the pinned day, because changed() replaces it and does not merge. It is
// marked active since any accepted practice makes the day a study day, even with 0 minutes.
QJsonObject day(bool practice, int minutes) {
    return {
        {u"day"_s, DemoRun::today}, {u"active"_s, true}, {u"practice"_s, practice}, {u"minutes"_s, minutes}};
}

// Without a lesson the id is sent as an explicit null. The tool is null too unless the kind is
// "tool"; both branches are QJsonValue so that the conditional has one type.
QJsonObject log(int minutes, const QJsonValue &lessonId = {}, const QString &kind = u"manual"_s) {
    return {{u"minutes"_s, minutes},
            {u"note"_s, u"tongue twisters"_s},
            {u"kind"_s, kind},
            {u"tool"_s, kind == u"tool" ? QJsonValue(u"speaking-coach"_s) : QJsonValue()},
            {u"lesson_id"_s, lessonId}};
}

// The sync takes logs of several courses and days in one request, so each entry names its own,
// while a direct practice call has the course in its path.
QJsonObject datedLog(int courseId, const QString &day, int minutes) {
    QJsonObject entry = log(minutes);
    entry.insert(u"course_id"_s, courseId);
    entry.insert(u"day"_s, day);
    return entry;
}

} // namespace

// m_sample is written once, by initTestCase(), and only read after that. QTest runs that method
// first and skips the tests if it fails.
class TestDemoProgress : public QObject {
    Q_OBJECT

    QJsonObject m_sample;

private Q_SLOTS:
    void initTestCase() {
        DemoRun demo;
        QVERIFY(demo.start());
        m_sample = everything(demo);
        // Guards the snapshot itself: had the requests failed, done would read as 0, and later
        // comparisons could match one failure with another.
        QCOMPARE(m_sample.value(u"101"_s)[u"course"][u"done"].toInt(), 4);
    }

    // doneAfter is the course's count of finished lessons, 4 in the sample for course 101 and 2
    // for course 102. Only the open lesson may raise it.
    void complete_data() {
        QTest::addColumn<int>("lessonId");
        QTest::addColumn<int>("courseId");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("doneAfter");
        QTest::newRow("open lesson") << 1005 << 101 << 200 << 5;
        // Finishing a lesson twice is accepted but not counted twice.
        QTest::newRow("finished before") << 1001 << 101 << 200 << 4;
        QTest::newRow("outside the plan") << 1008 << 101 << 403 << 4;
        QTest::newRow("opens later (drip)") << 1011 << 101 << 403 << 4;
        QTest::newRow("track not chosen") << 2007 << 102 << 403 << 2;
        // The unknown lesson belongs to no course; 101 is only where the test looks for unwanted
        // changes.
        QTest::newRow("unknown lesson") << 99999 << 101 << 404 << 4;
    }
    void complete() {
        QFETCH(int, lessonId);
        QFETCH(int, courseId);
        QFETCH(int, status);
        QFETCH(int, doneAfter);
        DemoRun demo;
        QVERIFY(demo.start());

        const DemoRun::Reply reply = demo.post(u"lesson/%1/complete"_s.arg(lessonId));
        QCOMPARE(reply.status, status);
        if (status >= 400)
            QVERIFY(!reply.body.value(u"error").toString().isEmpty());

        const QJsonObject after = outline(demo, courseId);
        const QJsonObject card = after.value(u"course").toObject();
        QCOMPARE(card.value(u"done").toInt(), doneAfter);
        // The percent is cut, not rounded: 5 of 12 lessons would give 41, though the exact value
        // is 41.67.
        QCOMPARE(card.value(u"pct").toInt(), doneAfter * 100 / card.value(u"total").toInt());
        // Catalogue and outline must show the same card, key for key.
        QCOMPARE(catalogueCard(demo, courseId), card);
        const QJsonObject ref = lessonRef(after, lessonId);
        // An unknown lesson has no row to check. For the others, done must be true exactly when
        // the request was accepted, which includes the lesson finished before.
        if (!ref.isEmpty())
            QCOMPARE(ref.value(u"done").toBool(), status == 200);
    }

    // Each row posts once and compares the whole progress afterwards with the
    // sample's, changed by the row's "changes"; failed requests change nothing.
    void practiceAndGoal_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("changes");
        const QString practice = u"course/102/practice"_s;
        const QString goal = u"course/102/goal"_s;
        // The sample's streak of 2 ended yesterday, so practice today makes it 3; week days go
        // from 1 to 2 and minutes from 35 to 55. A streak of 3 only equals the best, so best is
        // not among the changes.
        QTest::newRow("practice today") << practice << log(20) << 200
                                        << QJsonObject{{u"streak"_s, 3},
                                                       {u"week_days"_s, 2},
                                                       {u"practice_minutes"_s, 55},
                                                       {u"today"_s, day(true, 20)}};
        // Zero minutes still make a study day: streak and week days rise while practice_minutes
        // stays at 35.
        QTest::newRow("tool use of a lesson, no minutes")
            << practice << log(0, 2003, u"tool"_s) << 200
            << QJsonObject{{u"streak"_s, 3}, {u"week_days"_s, 2}, {u"today"_s, day(true, 0)}};
        // One study day this week already meets a goal of 1, so week_met turns true without new
        // practice.
        QTest::newRow("goal met") << goal << QJsonObject{{u"days"_s, 1}} << 200
                                  << QJsonObject{{u"goal"_s, 1}, {u"week_met"_s, true}};
        QTest::newRow("goal of a week")
            << goal << QJsonObject{{u"days"_s, 7}} << 200 << QJsonObject{{u"goal"_s, 7}};
        QTest::newRow("negative minutes") << practice << log(-5) << 400 << QJsonObject();
        // 1441 minutes, the first value that does not fit in a day.
        QTest::newRow("minutes beyond a day") << practice << log(24 * 60 + 1) << 400 << QJsonObject();
        // Built by hand, because log() takes whole minutes only.
        QTest::newRow("fractional minutes")
            << practice << QJsonObject{{u"minutes"_s, 2.5}, {u"kind"_s, u"manual"_s}} << 400 << QJsonObject();
        QTest::newRow("note too long")
            << practice << QJsonObject{{u"minutes"_s, 5}, {u"note"_s, QString(301, u'a')}} << 400
            << QJsonObject();
        // Lesson 1001 is part of course 101, but the log goes to course 102.
        QTest::newRow("lesson of another course") << practice << log(5, 1001) << 400 << QJsonObject();
        // The path names course 104, yet the test still compares course 102, which must not have
        // changed.
        QTest::newRow("course not bought") << u"course/104/practice"_s << log(5) << 404 << QJsonObject();
        QTest::newRow("goal 0") << goal << QJsonObject{{u"days"_s, 0}} << 400 << QJsonObject();
        QTest::newRow("goal 8") << goal << QJsonObject{{u"days"_s, 8}} << 400 << QJsonObject();
        // The text "3" is refused although the number 3 would be in range; nothing is converted.
        QTest::newRow("goal as text") << goal << QJsonObject{{u"days"_s, u"3"_s}} << 400 << QJsonObject();
    }
    void practiceAndGoal() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QJsonObject, changes);
        DemoRun demo;
        QVERIFY(demo.start());

        const DemoRun::Reply reply = demo.post(path, body);
        QCOMPARE(reply.status, status);
        const QJsonObject sample = m_sample.value(u"102"_s)[u"progress"].toObject();
        const QJsonObject progress = outline(demo, 102).value(u"progress").toObject();
        // Comparing the whole object also catches a key that changed without being listed in the
        // row.
        QCOMPARE(progress, changed(sample, changes));
        // The reply carries the new progress, which must equal what the outline reports
        // afterwards.
        if (status == 200)
            QCOMPARE(reply.body.value(u"progress").toObject(), progress);
        else
            QVERIFY(!reply.body.value(u"error").toString().isEmpty());
    }

    // One request mixes sound and bad entries of all three kinds. A bad entry is dropped by itself
    // and does not fail the request, which still answers 200.
    void sync() {
        DemoRun demo;
        QVERIFY(demo.start());
        const QJsonObject answers{{u"0"_s, u"Ravi, my neighbour"_s}, {u"1"_s, 3}};
        const auto worksheet = [&answers](int lessonId) {
            return QJsonObject{{u"lesson_id"_s, lessonId}, {u"answers"_s, answers}, {u"done"_s, true}};
        };
        const QJsonObject body{
            {u"done"_s, QJsonArray{1005, 1001, 1008, 1011, 2007, 99999, u"x"_s}},
            {u"worksheets"_s, QJsonArray{worksheet(1010), worksheet(2007), worksheet(1005)}},
            {u"practice"_s, QJsonArray{datedLog(102, DemoRun::today, 10), datedLog(102, u"2026-12-12"_s, 15),
                                       datedLog(102, u"2026-12-16"_s, 99), datedLog(104, DemoRun::today, 5),
                                       datedLog(102, DemoRun::today, -3), datedLog(102, u"not a day"_s, 7)}},
        };

        const DemoRun::Reply reply = demo.post(u"sync"_s, body);
        QCOMPARE(reply.status, 200);
        // Only completions are reported. A lesson finished before counts as saved, and a refused
        // entry comes back as it was sent, even the text "x". Both lists keep the order of the
        // request.
        const QJsonObject expected{{u"saved"_s, QJsonArray{1005, 1001}},
                                   {u"refused"_s, QJsonArray{1008, 1011, 2007, 99999, u"x"_s}}};
        QCOMPARE(reply.body, expected);

        // Completions: only the open lesson is newly done.
        const QJsonObject course101 = outline(demo, 101);
        QCOMPARE(course101[u"course"][u"done"].toInt(), 5);
        QVERIFY(lessonRef(course101, 1005).value(u"done").toBool());
        QVERIFY(!lessonRef(course101, 1008).value(u"done").toBool());

        // Worksheets: kept for an open lesson with a worksheet, nowhere else.
        const QJsonObject lesson1010 = demo.get(u"lesson/1010"_s).body.value(u"lesson").toObject();
        QCOMPARE(lesson1010.value(u"worksheet_answers").toObject(), answers);
        QVERIFY(lesson1010.value(u"worksheet_done").toBool());
        QCOMPARE(lessonRef(course101, 1010).value(u"worksheet").toString(), u"done"_s);
        QVERIFY(demo.get(u"lesson/1005"_s).body[u"lesson"][u"worksheet_answers"].toObject().isEmpty());

        // Practice: the two sound logs count on their own days; the one still
        // to come, the foreign course, the negative minutes and the bad day
        // are dropped. 12 December closes the gap, so the streak runs five
        // days, past the best of three.
        const QJsonObject progress = outline(demo, 102).value(u"progress").toObject();
        QCOMPARE(progress.value(u"practice_minutes").toInt(), 35 + 10 + 15);
        QCOMPARE(progress.value(u"streak").toInt(), 5);
        QCOMPARE(progress.value(u"best").toInt(), 5);
        const QJsonArray last14 = progress.value(u"last14").toArray();
        // The list ends with the pinned day, so the day three days earlier is the fourth entry
        // from the end.
        QCOMPARE(last14.at(last14.size() - 4)[u"day"].toString(), u"2026-12-12"_s);
        QCOMPARE(last14.at(last14.size() - 4)[u"minutes"].toInt(), 15);
        QCOMPARE(last14.last()[u"minutes"].toInt(), 10);
    }

    // Killed, not stopped: the file must already hold every change.
    void stateSurvivesRestart() {
        // Declared before the services so that it is destroyed after them; the directory and the
        // file in it must last through both runs.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList options{u"--state"_s, dir.filePath(u"state.json"_s)};
        QJsonObject before;
        {
            DemoRun demo;
            QVERIFY(demo.start(options));
            // One change of each kind that the file has to keep: a completion, practice, a goal
            // and a track.
            QCOMPARE(demo.post(u"lesson/1005/complete"_s).status, 200);
            QCOMPARE(demo.post(u"course/102/practice"_s, log(20)).status, 200);
            QCOMPARE(demo.post(u"course/101/goal"_s, {{u"days"_s, 3}}).status, 200);
            QCOMPARE(demo.post(u"course/102/track"_s, {{u"track"_s, u"shop"_s}}).status, 200);
            before = everything(demo);
            demo.kill();
        }
        // Without this check the test could pass with nothing stored, as the second run would show
        // the sample again.
        QVERIFY(before != m_sample);

        DemoRun again;
        QVERIFY(again.start(options));
        QCOMPARE(everything(again), before);

        // The file is the run's only memory: without it the sample comes back.
        DemoRun plain;
        QVERIFY(plain.start());
        QCOMPARE(everything(plain), m_sample);
    }

    void startsFromSample_data() {
        // "reported" tells whether the start-up output must name the file. A missing file is the
        // normal first run and goes unmentioned; unusable content must be reported.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("reported");
        // Empty content means that the test creates no file at all.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"learn") << true;
        QTest::newRow("another version") << QByteArray(R"({"version": 2, "learners": {}})") << true;
        // The outer shape and the version are right here, so the service has to look into each
        // learner's entry to notice the fault.
        QTest::newRow("state not an object")
            << QByteArray(R"({"version": 1, "learners": {"4417": []}})") << true;
    }
    // A fresh or broken file gives the sample state, and the first change
    // turns it into a state file that the next run reads.
    void startsFromSample() {
        QFETCH(QByteArray, content);
        QFETCH(bool, reported);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"state.json"_s);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The QFile closes at the end of this block, which writes out its buffer before the
            // service reads the file.
            file.write(content);
        }
        {
            DemoRun demo;
            QVERIFY(demo.start({u"--state"_s, path}));
            QCOMPARE(demo.startOutput().contains(path), reported);
            QCOMPARE(everything(demo), m_sample);
            QCOMPARE(demo.post(u"lesson/1005/complete"_s).status, 200);
            demo.kill();
        }
        DemoRun again;
        QVERIFY(again.start({u"--state"_s, path}));
        // A second run that no longer names the file has accepted it, so the unusable content was
        // replaced.
        QVERIFY(!again.startOutput().contains(path));
        QVERIFY(lessonRef(outline(again, 101), 1005).value(u"done").toBool());
    }
};

QTEST_GUILESS_MAIN(TestDemoProgress)
#include "tst_demo_progress.moc"
