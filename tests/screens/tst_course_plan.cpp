// The course screen's rules without a window: which lesson a tap or "Continue" opens and with
// which sequence, the refusals, the header, quiz and certificate texts, the faces of a
// section and its rows, and the outline's faces, the offline copy and the track choice against
// a loopback service.

#include "api/models.h"
#include "device.h"
#include "qml_parts.h"
#include "screens/card_texts.h"
#include "screens/course_plan.h"
#include "screens/section_rows.h"
#include "scripted_server.h"
#include "store/pending.h"
#include "utils/snack_channel.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Ends the run on a malformed literal, since an empty object would read as an outline or section
// with nothing in it.
QJsonObject json(const QByteArray &text) {
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad JSON in the test: %s", text.constData());
    }
    return object;
}

// An outline of one course with `sections` (a JSON list) and whatever `extra` adds.
QByteArray outlineText(const QByteArray &sections, const QByteArray &extra = {}) {
    // `extra` is pasted in straight after the sections list, so it has to bring its own leading
    // comma, as in `,"need_track":true`. The course is 40% done in each outline made here, which
    // gives the "Continue" label.
    return R"({"course":{"id":7,"title":"C","pct":40,"done":4,"total":10},"sections":)" + sections + extra +
           "}";
}
Outline outline(const QByteArray &sections, const QByteArray &extra = {}) {
    return fromJson<Outline>(json(outlineText(sections, extra)));
}

// Builds the same type that `toList()` gives for a step's `lessonIds`, so a whole sequence can be
// compared at once.
QVariantList ints(std::initializer_list<int> list) {
    QVariantList out;
    for (int i : list) {
        out << i;
    }
    return out;
}

// The snack bars the plan asks for: the plan in an engine given a channel, as QML makes it.
struct Snacks {
    // The plan finds the channel through the engine of its QML context, so this has to come before
    // the call whose snack bar is expected. Qt lets an object's context be set only once, so a
    // plan takes a single Snacks.
    explicit Snacks(QObject &plan) {
        QmlParts::give(engine, &channel);
        QQmlEngine::setContextForObject(&plan, engine.rootContext());
    }
    QQmlEngine engine;
    SnackChannel channel{nullptr};
    // Records from the moment Snacks is made. A test that makes it late leaves out the messages of
    // its own preparation.
    QSignalSpy spy{&channel, &SnackChannel::snack};
    QStringList texts() const {
        QStringList list;
        for (const QList<QVariant> &args : spy) {
            // The text is the signal's second argument.
            list << args.at(1).toString();
        }
        return list;
    }
};
} // namespace

class TestCoursePlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A tap (a lesson id) or "Continue" (0): the sequence and position handed to the lesson
    // screen, or the snack bar that says why nothing opens.
    void openingLessons_data() {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<int>("tap");
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("snack");
        // Lessons 1, 3 and 5 can be opened: a `locked` of null counts the same as no lock.
        const QByteArray lockedTwoAndFour = R"([{"lessons":[{"id":1},{"id":2,"locked":"plan"},{"id":3}]},
            {"lessons":[{"id":4,"locked":"drip","unlock_on":"2025-03-07"},{"id":5,"locked":null}]}])";
        // The sequence runs across both sections, and lesson 3, the first one not done, stands at
        // index 2.
        QTest::newRow("continue after two done") << QByteArray(R"([{"lessons":[{"id":1,"done":true},
            {"id":2,"done":true}]},{"lessons":[{"id":3},{"id":4}]}])")
                                                 << 0 << ints({1, 2, 3, 4}) << 2 << QString();
        // Lesson 2 is the first unfinished one but is locked, so it is neither chosen nor part of
        // the sequence. Lesson 3 then stands at index 1, not 2.
        QTest::newRow("continue skips locked unfinished lessons") << QByteArray(R"([{"lessons":[
            {"id":1,"done":true},{"id":2,"locked":"plan"},{"id":3}]}])")
                                                                  << 0 << ints({1, 3}) << 1 << QString();
        // With nothing left to do, "Continue" goes back to the first lesson that can be opened,
        // here lesson 2 at index 0.
        QTest::newRow("continue with every open lesson done") << QByteArray(R"([{"lessons":[
            {"id":1,"locked":"plan"},{"id":2,"done":true},{"id":3,"done":true}]}])")
                                                              << 0 << ints({2, 3}) << 0 << QString();
        // "Continue" with nothing to open gives an empty step and says nothing. Only a tap on a
        // locked lesson is explained by a snack bar.
        QTest::newRow("continue with every lesson locked")
            << QByteArray(R"([{"lessons":[{"id":1,"locked":"plan"},{"id":2,"locked":"drip"}]}])") << 0
            << QVariantList() << -1 << QString();
        // The index counts within the filtered sequence: lesson 3 is second in 1, 3, 5.
        QTest::newRow("tap leaves locked lessons out")
            << lockedTwoAndFour << 3 << ints({1, 3, 5}) << 1 << QString();
        QTest::newRow("tap on a plan lock")
            << lockedTwoAndFour << 2 << QVariantList() << -1
            << u"This lesson is not in your plan. Upgrade at the course store to open it."_s;
        QTest::newRow("tap on a drip lock")
            << lockedTwoAndFour << 4 << QVariantList() << -1 << u"This lesson opens on 7 Mar 2025."_s;
        // A date that cannot be read is shown as the service wrote it, so the message still says
        // something.
        QTest::newRow("tap on a drip lock with an odd date")
            << QByteArray(R"([{"lessons":[{"id":1,"locked":"drip","unlock_on":"after Diwali"}]}])") << 1
            << QVariantList() << -1 << u"This lesson opens on after Diwali."_s;
        // Another lock would give the lesson screen a sequence without the lesson, or none.
        QTest::newRow("tap on a track lock")
            << QByteArray(R"([{"lessons":[{"id":1},{"id":2,"locked":"track"}]}])") << 2 << QVariantList()
            << -1 << u"This lesson is locked."_s;
    }
    void openingLessons() {
        QFETCH(QByteArray, sections);
        QFETCH(int, tap);
        QFETCH(QVariantList, ids);
        QFETCH(int, index);
        QFETCH(QString, snack);
        CoursePlan plan;
        const Outline o = outline(sections);
        plan.setOutline(o);
        // Made before the step is asked for, because a refusal sends its snack bar during the call
        // itself.
        Snacks snacks(plan);
        QVariantMap step;
        if (tap == 0) {
            step = plan.resume();
        } else {
            const QList<LessonRef> lessons = o.lessons();
            const auto it = std::find_if(lessons.begin(), lessons.end(),
                                         [&](const LessonRef &l) { return l.id() == tap; });
            // Stops a row whose tap names a lesson its sections do not hold, before the iterator
            // is used.
            QVERIFY(it != lessons.end());
            step = plan.open(QVariant::fromValue(*it));
        }
        QCOMPARE(step.value(u"lessonIds"_s).toList(), ids);
        // A refusal has no position, so the -1 in those rows only fills the column and is not
        // compared.
        if (!ids.isEmpty()) {
            QCOMPARE(step.value(u"index"_s).toInt(), index);
        }
        QCOMPARE(snacks.texts(), snack.isEmpty() ? QStringList() : QStringList{snack});
    }

    // The header's texts and parts, the quiz rows and the certificate card.
    void outlineTexts() {
        CoursePlan plan;
        // Before any outline is set the plan counts as loading, not as empty or failed.
        QCOMPARE(plan.phase(), CoursePlan::Phase::Loading);
        plan.setOutline(fromJson<Outline>(json(R"({"course":{"title":"Vastu","pct":0,"done":0,"total":12,
            "certificate":"VU-1"},"need_track":"true","tracks":[{"key":"shop","label":"Shops"},{"label":"x"}],
            "support":{"practise":[]},"sections":[{"lessons":[]}],
            "quizzes":[{"id":1,"title":"A","count":10,"pass_pct":70,"score":80,"passed":true},
                       {"id":2,"title":"B","count":"5","pass_pct":60},
                       {"id":3,"title":"C","count":4,"pass_pct":50,"score":0},
                       {"id":4,"title":"D","count":4,"pass_pct":50,"score":null}]})")));
        QVERIFY(plan.readable());
        QCOMPARE(plan.sections().size(), 1);
        QCOMPARE(CardTexts::start(plan.course()), u"Start learning"_s);
        QCOMPARE(CardTexts::progress(plan.course()), u"0 / 12 lessons · 0%"_s);
        QVERIFY(!plan.needTrack()); // only the boolean true asks for a track
        // A track without a key stays in the list with an empty one, and its label is still shown.
        QCOMPARE(plan.tracks(), QVariantList({QVariantMap{{u"key"_s, u"shop"_s}, {u"label"_s, u"Shops"_s}},
                                              QVariantMap{{u"key"_s, QString()}, {u"label"_s, u"x"_s}}}));
        // The `support` object being there is enough, even though its only list is empty.
        QVERIFY(plan.hasSupport());
        QVERIFY(!plan.hasProgress());
        QStringList subtitles;
        for (const QVariant &quiz : plan.quizzes()) {
            subtitles << quiz.toMap().value(u"subtitle"_s).toString();
        }
        // A count sent as the text "5" is read as a number. A score of 0 is a real result and is
        // shown, while a missing score and a null one both leave that part out.
        QCOMPARE(subtitles,
                 QStringList(
                     {u"questions: 10 · pass mark 70% · last score 80%"_s, u"questions: 5 · pass mark 60%"_s,
                      u"questions: 4 · pass mark 50% · last score 0%"_s, u"questions: 4 · pass mark 50%"_s}));
        QVERIFY(plan.quizzes().first().toMap().value(u"passed"_s).toBool());
        // The number in the course's `certificate` field is what makes it earned: no lesson is
        // done, and only one quiz is passed.
        QCOMPARE(plan.certificateText(), u"You have earned your certificate."_s);
        QCOMPARE(plan.certificateButton(), u"View certificate"_s);

        // A second outline on the same plan must replace the first completely: its quizzes,
        // support and certificate are gone, not merged.
        plan.setOutline(outline("[]", R"(,"need_track":true,"progress":{"streak":2})"));
        QCOMPARE(CardTexts::start(plan.course()), u"Continue"_s);
        QVERIFY(plan.needTrack());
        QVERIFY(plan.hasProgress());
        QVERIFY(!plan.hasSupport());
        QVERIFY(plan.quizzes().isEmpty());
        QCOMPARE(plan.certificateText(),
                 u"Finish every lesson and pass every quiz in your plan to earn your certificate."_s);
        QCOMPARE(plan.certificateButton(), u"Check my certificate"_s);
    }

    // The face each outline gives as the screen reloads: the indicator while it is out (not the
    // last outline), the error view with its text, or the outline; a pull turns the ring until
    // its outline is in, and of two reloads only the later one counts.
    void facesOfTheOutline() {
        ScriptedServer server;
        const QByteArray path = "/api/v1/learning/course/7";
        Device device(server.base());
        device.signIn();
        CoursePlan plan;
        plan.setLearning(device.learning.get());
        plan.setCourseId(7);
        QSignalSpy changed(&plan, &CoursePlan::outlineChanged);
        QCOMPARE(plan.phase(), CoursePlan::Phase::Loading); // nothing asked yet

        server.reply(path, 403, R"({"error":"Your access has ended."})");
        plan.reload();
        // Read before the event loop turns again, so the reply cannot be in yet and the phase has
        // to be Loading.
        QCOMPARE(plan.phase(), CoursePlan::Phase::Loading);
        QTRY_COMPARE(plan.phase(), CoursePlan::Phase::Error);
        QCOMPARE(plan.errorText(), u"Your access has ended."_s);

        // An empty message from the service would leave an error view without words, so the
        // general text takes its place.
        server.reply(path, 403, R"({"error":""})"); // a refusal without words
        plan.reload();
        QCOMPARE(plan.phase(), CoursePlan::Phase::Loading);
        QTRY_COMPARE(plan.phase(), CoursePlan::Phase::Error);
        QCOMPARE(plan.errorText(), u"Something went wrong."_s);

        // A reply whose course cannot be read.
        server.reply(path, 200, R"({"course":7,"sections":[]})");
        plan.reload();
        QTRY_COMPARE(plan.phase(), CoursePlan::Phase::Error);
        QCOMPARE(plan.errorText(), u"Something went wrong."_s);

        server.reply(path, 200, outlineText("[]"));
        // Also shows that an earlier error does not stick: after three failures a good reply
        // brings the content back.
        plan.reload();
        QTRY_COMPARE(plan.phase(), CoursePlan::Phase::Content);
        QCOMPARE(plan.course().title(), u"C"_s);
        // Each of the four reloads has to announce itself at least once. The exact number is left
        // open.
        QVERIFY(changed.size() >= 4);

        // Keeps the pull's request out for 200 ms, long enough for the reload below to overtake
        // it.
        server.delay(path, 200);
        server.reply(path, 200, outlineText("[]", R"(,"need_track":true)"));
        QSignalSpy refreshing(&plan, &CoursePlan::refreshingChanged);
        plan.pull();
        QVERIFY(plan.refreshing());
        QCOMPARE(plan.phase(), CoursePlan::Phase::Loading);
        // A QPointer turns null when its object is deleted, which lets the test see the pull's
        // request being dropped in favour of the reload's.
        QPointer<Pending> replaced = plan.pending();
        plan.reload();
        QTRY_VERIFY(!replaced);
        QTRY_COMPARE(plan.phase(), CoursePlan::Phase::Content);
        QVERIFY(plan.needTrack());
        QVERIFY(!plan.refreshing());
        // One change up at the pull and one down when the later outline is in. The reload in
        // between must not make the ring flicker.
        QCOMPARE(refreshing.size(), 2);
    }

    void tileActions_data() {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("action");
        QTest::newRow("nothing done") << QByteArray(R"({"pct":0})") << u"Start learning"_s;
        QTest::newRow("under way") << QByteArray(R"({"pct":40})") << u"Continue"_s;
        QTest::newRow("all done") << QByteArray(R"({"pct":100})") << u"All lessons done"_s;
        // The certificate comes before the percentage: without it this card would say "Start
        // learning".
        QTest::newRow("certificate first")
            << QByteArray(R"({"pct":0,"certificate":"VU-9"})") << u"Certificate earned"_s;
    }
    void tileActions() {
        QFETCH(QByteArray, card);
        QFETCH(QString, action);
        QCOMPARE(CardTexts::action(fromJson<CourseCard>(json(card))), action);
    }

    // A section's title, subtitle, tint and fold at the start.
    void sectionFaces_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("allPlan");
        QTest::addColumn<bool>("expanded");
        // With each lesson outside the plan, the upgrade note takes the place of the count, though
        // one lesson is done, and the section starts folded.
        QTest::newRow("outside the plan, with a note")
            << QByteArray(R"({"title":"Pro","upgrade":"Upgrade to Pro.","lessons":[{"locked":"plan"},
                {"locked":"plan","done":true}]})")
            << u"Pro"_s << u"🔒 Upgrade to Pro."_s << true << false;
        QTest::newRow("outside the plan, no note")
            << QByteArray(R"({"title":"Pro","lessons":[{"locked":"plan"}]})") << u"Pro"_s << u"0 / 1 done"_s
            << true << false;
        // A finished section starts folded as well, though nothing in it is locked.
        QTest::newRow("all done") << QByteArray(R"({"title":"B","lessons":[{"done":true},{"done":true}]})")
                                  << u"B"_s << u"2 / 2 done"_s << false << false;
        // The label is held back because the track is `core`. The next row's `business` track adds
        // its label after the count.
        QTest::newRow("core track shows no label")
            << QByteArray(
                   R"({"title":"B","track":"core","track_label":"Everyone","lessons":[{"done":true},{}]})")
            << u"B"_s << u"1 / 2 done"_s << false << true;
        QTest::newRow("another track, no title")
            << QByteArray(R"({"track":"business","track_label":"Business track","lessons":[{"done":true},{},
                {"locked":"drip"}]})")
            << u"Lessons"_s << u"1 / 3 done · Business track"_s << false << true;
        // One lesson that can be opened is enough to make the section part of the plan: the count
        // is shown and it starts unfolded.
        QTest::newRow("an upgrade note on a mixed section is not shown")
            << QByteArray(R"({"title":"M","upgrade":"Upgrade.","lessons":[{"locked":"plan"},{}]})") << u"M"_s
            << u"0 / 2 done"_s << false << true;
    }
    void sectionFaces() {
        QFETCH(QByteArray, section);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, allPlan);
        QFETCH(bool, expanded);
        SectionRows rows;
        rows.setSection(fromJson<Section>(json(section)));
        QCOMPARE(rows.title(), title);
        QCOMPARE(rows.subtitle(), subtitle);
        QCOMPARE(rows.allPlan(), allPlan);
        QCOMPARE(rows.startsExpanded(), expanded);
    }

    // Each row's icon, tone, subtitle and worksheet mark.
    void lessonRows() {
        SectionRows rows;
        // Lessons 1 to 3 set the order of the states: a lock wins over done, and done wins over
        // the type's own icon. The drip lock's opening date also takes the place of the 5 minutes.
        // Lessons 4 to 7 vary the worksheet: it needs `has_worksheet` as the boolean true, so a
        // lone `"worksheet":"done"` and the text "true" give no mark.
        rows.setSection(fromJson<Section>(json(R"({"lessons":[
            {"id":1,"title":"Drip","locked":"drip","unlock_on":"2025-03-07T10:00:00Z","minutes":5},
            {"id":2,"title":"Plan and done","locked":"plan","done":true,"minutes":3},
            {"id":3,"done":true,"type":"video","minutes":1},
            {"id":4,"type":"video","minutes":12,"has_worksheet":true,"worksheet":"done"},
            {"id":5,"type":"pdf","has_worksheet":true},
            {"id":6,"type":"image","minutes":0,"worksheet":"done"},
            {"id":7,"type":"reading","has_worksheet":"true"}]})")));
        // Each entry lists glyph, tone, subtitle, worksheet and worksheet tip, in the order `got`
        // is put together below.
        const QStringList expected[] = {
            {u"lock"_s, u"locked"_s, u"Opens on 7 Mar 2025"_s, {}, {}},
            {u"lock"_s, u"locked"_s, u"3 min"_s, {}, {}},
            {u"check_circle"_s, u"done"_s, u"1 min"_s, {}, {}},
            {u"ondemand_video"_s, u"type"_s, u"12 min"_s, u"done"_s, u"Worksheet finished"_s},
            {u"picture_as_pdf"_s, u"type"_s, {}, u"open"_s, u"Worksheet"_s},
            {u"image"_s, u"type"_s, {}, {}, {}},
            {u"article"_s, u"type"_s, {}, {}, {}},
        };
        const QVariantList list = rows.rows();
        // Has to come before the loop, which uses the row number as an index into the seven
        // expected entries.
        QCOMPARE(list.size(), 7);
        for (int i = 0; i < list.size(); ++i) {
            const QVariantMap row = list[i].toMap();
            const QStringList got{row[u"glyph"_s].toString(), row[u"tone"_s].toString(),
                                  row[u"subtitle"_s].toString(), row[u"worksheet"_s].toString(),
                                  row[u"worksheetTip"_s].toString()};
            QCOMPARE(got, expected[i]);
            // Lesson ids run from 1 in list order, so this shows that the rows keep the section's
            // order and carry their own lesson.
            QCOMPARE(row[u"lesson"_s].value<LessonRef>().id(), i + 1);
        }
    }

    // Saving shows the count and then the pack's date; the flag is up for the whole save;
    // removing brings back the unsaved face without a word.
    void saveAndRemoveTheOfflineCopy() {
        ScriptedServer server;
        QJsonArray lessons;
        for (int i = 0; i < 12; ++i) {
            lessons.append(QJsonObject{{u"id"_s, i + 1}});
        }
        server.reply(
            "/api/v1/learning/course/7/offline", 200,
            QJsonDocument(QJsonObject{{u"saved_at"_s, u"2025-03-07T20:00:00Z"_s}, {u"lessons"_s, lessons}})
                .toJson());
        // Holds the answer back for 100 ms, so the flag can be seen up and the second save() comes
        // while the first still runs.
        server.delay("/api/v1/learning/course/7/offline", 100);
        Device device(server.base());
        device.signIn();
        await(device.learning->session().init());
        CoursePlan plan;
        plan.setLearning(device.learning.get());
        plan.setCourseId(7);
        plan.loadSaved();
        // The flag is false from the start, so waiting for that value would pass at once. The
        // fixed wait gives the lookup time to come back with a wrong answer.
        QTest::qWait(50);
        QVERIFY(!plan.saved());
        Snacks snacks(plan);
        QSignalSpy saving(&plan, &CoursePlan::savingChanged);
        plan.save();
        QVERIFY(plan.saving());
        plan.save(); // ignored while a save runs
        QTRY_VERIFY(!plan.saving());
        // One change up and one down: the ignored second save() must not touch the flag.
        QCOMPARE(saving.size(), 2);
        QCOMPARE(snacks.texts(), QStringList{u"12 lessons saved on this device."_s});
        QCOMPARE(plan.savedAt(), u"2025-03-07T20:00:00Z"_s);
        // 20:00 UTC on 7 March is 01:30 on 8 March in India, so the date shown is a day later than
        // the one in the stored text.
        QCOMPARE(plan.savedText(), u"Saved for offline · 8 Mar 2025"_s);
        int asked = 0;
        for (const ScriptedServer::Request &r : server.requests()) {
            asked += r.path.endsWith("/offline");
        }
        // The message and the flag would look the same if the second save() had sent a request, so
        // the requests themselves are counted.
        QCOMPARE(asked, 1);

        plan.unsave();
        QTRY_VERIFY(!plan.saved());
        QCOMPARE(plan.savedText(), QString());
        // Still the one message from the save: the removal added none.
        QCOMPARE(snacks.spy.size(), 1);
    }

    // "Remove" while an update of the saved copy is out waits for it and goes after it: the
    // copy is gone in the end and the update's count is not announced. A second update while
    // one runs sends nothing.
    void removeDuringAnUpdateWins() {
        ScriptedServer server;
        server.reply("/api/v1/learning/course/7/offline", 200,
                     R"({"saved_at":"2025-03-07T20:00:00Z","lessons":[{"id":1},{"id":2}]})");
        Device device(server.base());
        device.signIn();
        await(device.learning->session().init());
        CoursePlan plan;
        plan.setLearning(device.learning.get());
        plan.setCourseId(7);
        // The first save runs to its end without a delay, so the test starts from a course that
        // has a saved copy.
        plan.save();
        QTRY_VERIFY(!plan.saving());
        QVERIFY(plan.saved());
        server.delay("/api/v1/learning/course/7/offline", 400);
        // Made only after the first save, whose count would otherwise be in the list that has to
        // be empty at the end.
        Snacks snacks(plan);
        plan.save(); // "Update the saved copy"
        plan.save();
        // 100 ms into a delay of 400, the update's request has gone out and its answer is not back
        // yet, which is the moment the removal has to meet.
        QTest::qWait(100);
        plan.unsave(); // "Remove from this device", while the update is out
        // The removal neither cancels the update nor clears the flag early.
        QVERIFY(plan.saving());
        QTRY_VERIFY_WITH_TIMEOUT(!plan.saving(), 5000);
        // Leaves time for a late write by the update, which would bring the copy back after the
        // removal.
        QTest::qWait(200);
        QVERIFY(!plan.saved());
        // Asks the library itself, since the plan's own flag could be down while the copy was
        // still stored.
        QVERIFY(!await(device.learning->library().savedAt(7)));
        QVERIFY(snacks.texts().isEmpty());
        int asked = 0;
        for (const ScriptedServer::Request &r : server.requests()) {
            asked += r.path.endsWith("/offline");
        }
        // The first save and one update. Neither the repeated save() nor the removal asks the
        // service for the pack.
        QCOMPARE(asked, 2);
    }

    // A refusal shows the service's message, anything else the connection text; the flag
    // clears and nothing is saved.
    void saveFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::newRow("refused") << 403 << u"Offline use is not part of your plan."_s;
        // Status 0 is the test's own mark for a connection broken off, not an HTTP status.
        QTest::newRow("broken off") << 0 << u"Could not reach the server. Check your internet connection."_s;
        // The reply is 200 but holds a list where a pack is expected. It must be treated as a
        // failure and must not be stored.
        QTest::newRow("not a pack") << 200
                                    << u"Could not reach the server. Check your internet connection."_s;
    }
    void saveFailures() {
        QFETCH(int, status);
        QFETCH(QString, snack);
        ScriptedServer server;
        if (status == 0) {
            server.breakOff("/api/v1/learning/course/7/offline");
        } else if (status == 200) {
            server.reply("/api/v1/learning/course/7/offline", 200, "[1]");
        } else {
            server.reply("/api/v1/learning/course/7/offline", status,
                         R"({"error":"Offline use is not part of your plan."})");
        }
        Device device(server.base());
        device.signIn();
        await(device.learning->session().init());
        CoursePlan plan;
        plan.setLearning(device.learning.get());
        plan.setCourseId(7);
        Snacks snacks(plan);
        plan.save();
        QTRY_VERIFY(!plan.saving());
        // Exactly one message: a failed save must not also announce a count.
        QCOMPARE(snacks.texts(), QStringList{snack});
        QVERIFY(!plan.saved());
    }

    // A chosen track is sent once and asks for a reload; a refusal says why and does not.
    void choosingATrack() {
        ScriptedServer server;
        int answers = 0;
        server.handler("/api/v1/learning/course/7/track", [&](const ScriptedServer::Request &) {
            // The first request is accepted and any later one refused, so the same handler serves
            // both halves of the test. `answers` also tells how many choices reached the service.
            return ++answers == 1 ? ScriptedServer::Reply{200, R"({"ok":true})"}
                                  : ScriptedServer::Reply{409, R"({"error":"A track is already chosen."})"};
        });
        server.delay("/api/v1/learning/course/7/track", 50);
        // The outline read again once the track is taken, after a while.
        server.reply(
            "/api/v1/learning/course/7", 200,
            outlineText("[]", R"(,"need_track":true,"tracks":[{"key":"shop","label":"Local shop"}])"));
        // Well above the 200 ms waited further down, so the plan is still waiting for its outline
        // when the third choice is tried.
        server.delay("/api/v1/learning/course/7", 600);
        Device device(server.base());
        device.signIn();
        await(device.learning->session().init());
        CoursePlan plan;
        plan.setLearning(device.learning.get());
        plan.setCourseId(7);
        Snacks snacks(plan);
        QSignalSpy chosen(&plan, &CoursePlan::trackChosen);
        plan.chooseTrack(u"shop"_s);
        plan.chooseTrack(u"services"_s); // a second choice while the first is out is dropped
        QTRY_COMPARE(chosen.size(), 1);
        QList<QByteArray> sent;
        for (const ScriptedServer::Request &r : server.requests()) {
            if (r.path.endsWith("/track")) {
                sent << r.body;
            }
        }
        QCOMPARE(sent.size(), 1);
        // Compared as parsed objects, so spacing in the body does not matter. It also shows that
        // the first choice was sent and not the second.
        QCOMPARE(json(sent.first()), json(R"({"track":"shop"})"));
        QVERIFY(snacks.texts().isEmpty());

        // Taken: the choice stays closed until the outline, asked for again, is in.
        QVERIFY(plan.choosing());
        QCOMPARE(plan.phase(), CoursePlan::Phase::Loading);
        plan.chooseTrack(u"services"_s);
        QTest::qWait(200);
        // The handler has still run only once: the choice made while the outline was out was
        // dropped, not kept for later.
        QCOMPARE(answers, 1);
        QVERIFY(plan.choosing());
        // The flag comes down with the new outline and not with the service's yes, so no second
        // choice can be made from the old outline.
        QTRY_VERIFY(!plan.choosing());
        QCOMPARE(plan.phase(), CoursePlan::Phase::Content);
        // The question uses the label that the outline just loaded gives for the key `shop`.
        QCOMPARE(plan.trackQuestion(u"shop"_s), u"Choose Local shop?"_s);

        // Now the plan takes a choice again, and the handler's second answer refuses it.
        plan.chooseTrack(u"services"_s);
        QVERIFY(plan.choosing());
        QTRY_COMPARE(snacks.texts(), QStringList{u"A track is already chosen."_s});
        // A refusal does not count as a chosen track, so the signal stays at the one from the
        // first choice.
        QCOMPARE(chosen.size(), 1);
        QVERIFY(!plan.choosing()); // a refusal opens the choice again
    }
};

QTEST_MAIN(TestCoursePlan)
#include "tst_course_plan.moc"
