/*
 * Checks the library store's reads and downloads when the service answers, refuses, sends broken
 * data or cannot be reached. A Device joins the two sides of a test: its learning object makes the
 * calls, and its preferences hold the saved copies, packs and queues that those calls may use or
 * must leave alone. Tests seed the preferences or fill them through an online read, then change
 * what the server does and look at the result, the session and the stored keys. Order matters
 * within a test, because a fallback works only with what an earlier step stored.
 */
#include "demo_service.h"
#include "device.h"
#include "scripted_server.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Compared exactly, together with status 0, where neither the service nor a saved copy can answer.
const QString kOfflineText = u"You are offline and this has not been saved on this device yet."_s;

QString deadBase() {
    return u"http://127.0.0.1:"_s + QString::number(closedPort());
}

// Runs the task to its end and hands its ApiException back as a value, so a test can compare
// status and message. Other exception types pass through. A task that succeeds gives status -1,
// which equals none of the statuses expected here (0, 401, 403), so the comparison fails.
template <typename T> ApiException failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return ApiException(-1, u"no exception"_s);
}
} // namespace

// Qt Test runs each private slot as a test of its own. Every one builds its own Device, so nothing
// stored by one scenario reaches the next.
class TestLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Online, offline with the saved copy, offline with nothing, and back online again.
    void catalogueFollowsTheNetwork() {
        DemoService demo;
        QVERIFY(demo.start());
        Device device(demo.base());
        Learning &l = *device.learning;
        QCOMPARE(await(l.session().login(u"tavrino"_s, u"asha@tavrino.in"_s, u"tavrino123"_s)), std::nullopt);

        const auto online = await(l.library().courses());
        QCOMPARE(online.size(), 3);
        // The offline half below depends on this copy, which the successful read left behind.
        QVERIFY(device.prefs->readString(u"lr.c.courses"_s).has_value());

        demo.stop();
        // Created after the login and the first read, so their signals are not counted. The first
        // count is then going offline and the second coming back.
        QSignalSpy changed(&l, &Learning::changed);
        const auto saved = await(l.library().courses());
        QCOMPARE(saved.size(), 3);
        QCOMPARE(saved[0].title(), online[0].title());
        QVERIFY(l.offline());
        QCOMPARE(changed.count(), 1);
        // No outline was read while online, so there is no copy to fall back to, unlike the
        // catalogue.
        const ApiException miss = failureOf(l.library().outline(online[0].id()));
        QCOMPARE(miss.status, 0);
        QCOMPARE(miss.message, kOfflineText);
        QCOMPARE(changed.count(), 1); // already offline: no second notification

        // The device keeps the address it was built with, so the restarted service has to answer
        // there.
        QVERIFY(demo.start());
        QCOMPARE(await(l.library().outline(online[0].id())).course().id(), online[0].id());
        QVERIFY(!l.offline());
        QCOMPARE(changed.count(), 2);
        QVERIFY(l.signedIn());
    }

    void queuedWorkIsLaidOverCachedReplies() {
        Device device(deadBase());
        device.signIn();
        device.seed(
            u"lr.c.course.7"_s,
            uR"({"course":{"id":7},"sections":[{"lessons":[{"id":1,"done":false},{"id":2,"done":false}]}]})"_s);
        device.seed(u"lr.c.lesson.2"_s, uR"({"lesson":{"id":2,"done":false,"title":"Cached"}})"_s);
        device.seed(
            u"lr.pack.7"_s,
            uR"({"saved_at":"2026-12-01T10:00:00Z","lessons":[ {"id":3,"title":"From pack","done":true},{"id":4,"title":"Also pack"}]})"_s);
        // Lesson completions and worksheets wait in separate queues: lesson 2 is queued as done
        // here, while its worksheet entry below says not done.
        device.prefs->writeStringList(u"lr.pending"_s, {u"2"_s});
        device.seed(u"lr.ws.pending"_s,
                    uR"({"3":{"answers":{"1":"yes"},"done":true},"2":{"answers":{},"done":false}})"_s);
        // Comes after the seeds, so the store starts with its queues already on the device, as
        // after a restart.
        await(device.learning->session().init());
        Learning &l = *device.learning;

        const Outline outline = await(l.library().outline(7));
        // Both lessons are false in the cached reply. Lesson 1 is not queued and stays so; lesson
        // 2 is in lr.pending and reads as done.
        QCOMPARE(outline.lessons()[0].done(), false);
        QCOMPARE(outline.lessons()[1].done(), true);
        // The cache keeps what the service sent; the overlay is not written back.
        QVERIFY(device.prefs->readString(u"lr.c.course.7"_s)->contains(uR"("id":2,"done":false)"));

        const Lesson cached = await(l.library().lesson(2, 7));
        QCOMPARE(cached.title(), u"Cached"_s);
        QVERIFY(cached.done());
        QVERIFY(!cached.worksheetDone());

        // Lesson 3 has no cached reply of its own, so it comes from the pack of course 7, with the
        // worksheet state laid over it from entry "3" of the queue.
        const Lesson packed = await(l.library().lesson(3, 7));
        QCOMPARE(packed.title(), u"From pack"_s);
        QVERIFY(!packed.done()); // the pack's own "done" gives way to the device's queue
        QVERIFY(packed.worksheetDone());
        QCOMPARE(packed.worksheetAnswers().value(u"1").toString(), u"yes"_s);

        QCOMPARE(failureOf(l.library().lesson(99, 7)).status, 0);
        // Lesson 3 is in a pack, but in that of course 7. Asked for under course 8, it is not
        // found.
        QCOMPARE(failureOf(l.library().lesson(3, 8)).status, 0);
        QCOMPARE(await(l.library().savedAt(7)), u"2026-12-01T10:00:00Z"_s);
        QVERIFY(!await(l.library().savedAt(8)).has_value());
        await(l.library().removeOffline(7));
        QVERIFY(!await(l.library().savedAt(7)).has_value());
    }

    void refusalsAreNeverAnsweredFromTheDevice() {
        ScriptedServer server;
        server.reply("/api/v1/learning/lesson/5", 403, R"({"error":"This lesson is locked."})");
        server.reply("/api/v1/learning/courses", 401, R"({"error":"Please sign in again."})");
        Device device(server.base());
        device.signIn();
        // The cached lesson and the pack could both answer for lesson 5. A fallback to either
        // would end without an exception and show up as status -1.
        device.seed(u"lr.c.lesson.5"_s, uR"({"lesson":{"id":5}})"_s);
        device.seed(u"lr.pack.1"_s, uR"({"lessons":[{"id":5}]})"_s);
        device.seed(u"lr.c.courses"_s, uR"({"courses":[]})"_s);
        await(device.learning->session().init());
        const ApiException locked = failureOf(device.learning->library().lesson(5, 1));
        QCOMPARE(locked.status, 403);
        QCOMPARE(locked.message, u"This lesson is locked."_s);
        QVERIFY(device.learning->signedIn());

        // Unlike the 403 above, a 401 ends the session, and the cached lesson goes with it
        // although another request was refused.
        QCOMPARE(failureOf(device.learning->library().courses()).status, 401);
        QVERIFY(!device.learning->signedIn());
        QVERIFY(!device.prefs->readString(u"lr.c.lesson.5"_s).has_value());
    }

    void malformedRepliesFailWithoutCrashing() {
        ScriptedServer server;
        // One element that is not an object fails the whole list; the good course beside it is not
        // returned alone.
        server.reply("/api/v1/learning/courses", 200, R"({"courses":[{"id":1}, "stray"]})");
        server.reply("/api/v1/learning/lesson/5", 200, R"({"nothing":true})");
        Device device(server.base());
        device.signIn();
        QVERIFY_THROWS_EXCEPTION(ShapeError, await(device.learning->library().courses()));
        QVERIFY_THROWS_EXCEPTION(ShapeError, await(device.learning->library().lesson(5, 1)));
        // A malformed cached copy counts as nothing saved.
        Device offline(deadBase());
        offline.seed(u"lr.c.courses"_s, u"{broken"_s);
        QCOMPARE(failureOf(offline.learning->library().courses()).status, 0);
    }

    // What a reply that is not whole, or not an object, brings must never replace what the
    // device saved: the catalogue and the pack stay, and the reads fall back to them.
    void brokenRepliesKeepTheSavedCopies() {
        const QString catalogue = uR"({"courses":[{"id":7,"title":"Saved course"}]})"_s;
        const QString pack = uR"({"saved_at":"2026-12-01T10:00:00Z","lessons":[{"id":1}]})"_s;
        // Builds a fresh device with the same saved copies for each server, so the second half
        // does not inherit the offline state of the first.
        auto seeded = [&](const QString &base) {
            auto device = std::make_unique<Device>(base);
            device->signIn();
            device->seed(u"lr.c.courses"_s, catalogue);
            device->seed(u"lr.pack.7"_s, pack);
            return device;
        };

        // The header promises 900 bytes and the body stops after 19, so the transfer itself fails.
        // The catalogue read treats that like a lost network and uses the saved copy.
        RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n{\"courses\":[{\"id\":7");
        auto device = seeded(cut.base());
        QCOMPARE(await(device->learning->library().courses()).value(0).title(), u"Saved course"_s);
        QVERIFY(device->learning->offline());
        // Saving a pack has no fallback: the failure reaches the caller, and the older pack stays.
        QVERIFY_THROWS_EXCEPTION(TransportError, await(device->learning->library().saveForOffline(7)));
        QCOMPARE(device->prefs->readString(u"lr.c.courses"_s), catalogue);
        QCOMPARE(device->prefs->readString(u"lr.pack.7"_s), pack);

        ScriptedServer lists;
        // These replies arrive whole with status 200, so the device is not offline; only their
        // content is wrong.
        lists.reply("/api/v1/learning/courses", 200, "[1,2]");
        lists.reply("/api/v1/learning/course/7/offline", 200, "not json");
        device = seeded(lists.base());
        QVERIFY(await(device->learning->library().courses()).isEmpty()); // read as the empty object
        QVERIFY_THROWS_EXCEPTION(std::exception, await(device->learning->library().saveForOffline(7)));
        QCOMPARE(device->prefs->readString(u"lr.c.courses"_s), catalogue);
        QCOMPARE(device->prefs->readString(u"lr.pack.7"_s), pack);
    }

    // A reply that comes in after the learner signed out writes nothing back.
    void repliesAfterSignOutWriteNothing() {
        ScriptedServer server;
        server.reply("/api/v1/learning/courses", 200, R"({"courses":[]})");
        server.reply("/api/v1/learning/course/7/offline", 200, R"({"saved_at":"x","lessons":[]})");
        // The delays keep both replies out while logout() runs.
        server.delay("/api/v1/learning/courses", 300);
        server.delay("/api/v1/learning/course/7/offline", 300);
        Device device(server.base());
        device.signIn();
        // Optional, because a finished save may report 0 lessons; only an empty value means it is
        // still running.
        std::optional<int> saved;
        bool listed = false;
        // The pointers are parameters, not captures: the lambda object is gone after this
        // statement, while parameters live on in the coroutine's frame. A QCoro task starts at
        // once, so the request is out before logout().
        auto courses = [](Learning *l, bool *done) -> QCoro::Task<> {
            co_await l->library().courses();
            *done = true;
        }(device.learning.get(), &listed);
        auto pack = [](Learning *l, std::optional<int> *count) -> QCoro::Task<> {
            *count = co_await l->library().saveForOffline(7);
        }(device.learning.get(), &saved);
        await(device.learning->session().logout());
        // Both calls must have finished before the keys are checked, or an empty store would prove
        // nothing about late replies.
        QTRY_VERIFY(listed && saved.has_value());
        QCOMPARE(device.prefs->allKeys(), QStringList());
    }

    // A refusal without a message still fails the screen's pending result.
    void refusalWithAnEmptyMessageIsAFailure() {
        ScriptedServer server;
        server.reply("/api/v1/learning/courses", 403, R"({"error":""})");
        Device device(server.base());
        device.signIn();
        std::unique_ptr<Pending> pending(device.learning->coursesLater());
        QTRY_VERIFY(!pending->loading());
        QVERIFY(pending->failed());
        QCOMPARE(pending->errorStatus(), 403);
        // The empty message is replaced by a general one, and failed() holds regardless of the
        // text the service sent.
        QCOMPARE(pending->error(), u"Something went wrong."_s);
    }

    void offlinePacksAndTracks() {
        DemoService demo;
        QVERIFY(demo.start());
        Device device(demo.base());
        Learning &l = *device.learning;
        QCOMPARE(await(l.session().login(u"tavrino"_s, u"asha@tavrino.in"_s, u"tavrino123"_s)), std::nullopt);
        const int courseId = await(l.library().courses()).first().id();
        const Outline outline = await(l.library().outline(courseId));
        QVERIFY(!outline.sections().isEmpty());

        QSignalSpy changed(&l, &Learning::changed);
        const int count = await(l.library().saveForOffline(courseId));
        QVERIFY(count > 0);
        QCOMPARE(changed.count(), 1);
        QVERIFY(await(l.library().savedAt(courseId)).has_value());

        // Offline, every openable lesson of the pack opens; saving again fails and keeps the pack.
        demo.stop();
        for (const LessonRef &ref : outline.lessons()) {
            // Locked lessons are skipped, as the pack is not expected to open them.
            if (!ref.locked()) {
                QCOMPARE(await(l.library().lesson(ref.id(), courseId)).id(), ref.id());
            }
        }
        QVERIFY_THROWS_EXCEPTION(TransportError, await(l.library().saveForOffline(courseId)));
        QVERIFY(await(l.library().savedAt(courseId)).has_value());
        // Choosing a track needs the service; offline it fails instead of being queued.
        QVERIFY_THROWS_EXCEPTION(TransportError, await(l.library().chooseTrack(courseId, u"x"_s)));
    }
};

// Runs on a QCoreApplication: an event loop for the network replies, but no display needed.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
