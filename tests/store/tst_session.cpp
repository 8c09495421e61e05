/*
 * Exercises the learning store's session: restoring a saved sign-in, signing in, checking the
 * token with the service and signing out. Most tests build a Device on a scripted server or a
 * closed port, put records straight into its preference file or credential store, await init() and
 * only then act. They compare what the store reports in memory with what is left on disk. Work
 * that goes on after an awaited call has returned, such as the check of a restored token, is
 * polled with the QTRY macros.
 */
#include "demo_service.h"
#include "device.h"
#include "platform/credential_store.h"
#include "raw_value.h"
#include "scripted_server.h"
#include "store/learning.h"
#include "store/preferences.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The customer has no id here, only a name. The token, the name and the slug are the values that
// the tests below look for after a sign-in.
const QByteArray kLoginReply =
    R"({"token":"t-1","customer":{"name":"Asha Verma"},"store":{"slug":"tavrino","name":"Tavrino"}})";

// A body that is not a JSON object gives an empty object, so a wrong request shows up as a failed
// field comparison.
QJsonObject bodyOf(const ScriptedServer::Request &r) {
    return QJsonDocument::fromJson(r.body).object();
}
} // namespace

class TestSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreDropsCorruptValues() {
        // Nobody listens on this port, so the check of the saved token fails as a network error
        // and not as a refusal. The offline result at the end depends on that.
        Device device(u"http://127.0.0.1:"_s + QString::number(closedPort()));
        device.credentials.secrets.insert(u"lr.token"_s, u"saved"_s);
        device.seed(u"lr.customer"_s, uR"({"name":"Asha"})"_s);
        device.seed(u"lr.store"_s, u"[not an object]"_s);
        // Of 12, x, 0 and 7 only 12 and 7 come back, in their stored order: x is no number and 0
        // does not count as a lesson id.
        device.prefs->writeStringList(u"lr.pending"_s, {u"12"_s, u"x"_s, u"0"_s, u"7"_s});
        // Only the entry under 5 has both a numeric key and an object as its value. The key abc is
        // no number and 6 holds an array, so both are dropped without taking 5 with them.
        device.seed(u"lr.ws.pending"_s, uR"({"5":{"answers":{},"done":true},"abc":{},"6":[1]})"_s);
        device.seed(u"lr.practice.pending"_s, u"not json"_s);

        Learning &l = *device.learning;
        QSignalSpy changed(&l, &Learning::changed);
        await(l.session().init());
        QVERIFY(l.ready());
        QCOMPARE(l.api()->token(), u"saved"_s);
        QCOMPARE(l.name(), u"Asha"_s);
        // The damaged store record leaves no store at all, yet storeSlug() still answers with the
        // default, so a sign-in has something to send.
        QVERIFY(!l.session().store().has_value());
        QCOMPARE(l.storeSlug(), u"tavrino"_s);
        QCOMPARE(l.outbox().done(), QList<int>({12, 7}));
        QCOMPARE(l.outbox().wsPending().keys(), QList<int>({5}));
        QVERIFY(l.outbox().practice().isEmpty());
        // The token check runs on behind init() and may announce changes of its own, so the exact
        // number is not fixed here.
        QVERIFY(changed.count() >= 1);
        // The saved token was checked against an unreachable service: still signed in, offline.
        QTRY_VERIFY(l.offline());
        QVERIFY(l.signedIn());
        // Being offline must not cost the learner the queued lessons, so the list is compared
        // again after the failed check.
        QCOMPARE(l.outbox().done(), QList<int>({12, 7}));
    }

    void restoreKeepsValidPractice() {
        Device device(u"http://127.0.0.1:1"_s);
        device.seed(u"lr.practice.pending"_s, uR"([{"minutes":5}, 3, "x", {"minutes":9}])"_s);
        await(device.learning->session().init());
        // Four entries go in and two come out: the bare number and the text are dropped, the two
        // objects stay. No token was saved, so the device holds pending work while nobody is
        // signed in.
        QCOMPARE(device.learning->outbox().practice().size(), 2);
        QVERIFY(!device.learning->signedIn());
        QVERIFY(device.learning->hasPending());
    }

    void loginSendsTrimmedFieldsAndKeepsTokenOutOfPreferences() {
        ScriptedServer server;
        server.reply("/api/v1/learning/login", 200, kLoginReply);
        Device device(server.base());
        Learning &l = *device.learning;
        await(l.session().init());
        // The spy starts after init(), so the single change counted below belongs to the sign-in
        // alone.
        QSignalSpy changed(&l, &Learning::changed);

        // A blank store name falls back to the default slug and the login loses its outer spaces.
        // The password goes out exactly as typed, because spaces can be part of it. An empty
        // optional means success; a failure returns the message to show.
        QCOMPARE(await(l.session().login(u"   "_s, u"  asha@tavrino.in "_s, u" pass word "_s)), std::nullopt);
        const QJsonObject sent = bodyOf(server.requests().last());
        QCOMPARE(sent.value(u"store").toString(), u"tavrino"_s);
        QCOMPARE(sent.value(u"login").toString(), u"asha@tavrino.in"_s);
        QCOMPARE(sent.value(u"password").toString(), u" pass word "_s);

        QCOMPARE(changed.count(), 1);
        QVERIFY(l.signedIn());
        QCOMPARE(l.name(), u"Asha Verma"_s);
        QCOMPARE(l.storeName(), u"Tavrino"_s);
        QCOMPARE(device.credentials.secrets.value(u"lr.token"_s), u"t-1"_s);
        // The token belongs in the credential store only, while the customer and store records go
        // to the preference file.
        QVERIFY(!device.prefs->readString(u"lr.token"_s).has_value());
        QVERIFY(device.prefs->readString(u"lr.customer"_s)->contains(u"Asha Verma"));
        QVERIFY(device.prefs->readString(u"lr.store"_s)->contains(u"tavrino"));
        // The password is kept nowhere.
        for (const QString &key : device.prefs->allKeys()) {
            QVERIFY(!device.prefs->readString(key).value_or(QString()).contains(u"pass word"));
        }
    }

    void loginFailures_data() {
        QTest::addColumn<int>("status"); // 0: no server
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("network");
        QTest::newRow("refused") << 401 << QByteArray(R"({"error":"Wrong login or password."})")
                                 << u"Wrong login or password."_s << false;
        // A 200 reply without a customer cannot sign anyone in. It is reported like a lost
        // connection, with the same message and a network reason set.
        QTest::newRow("no customer") << 200 << QByteArray(R"({"token":"t","store":{}})")
                                     << u"Could not reach the server. Check your internet connection."_s
                                     << true;
        QTest::newRow("no network") << 0 << QByteArray()
                                    << u"Could not reach the server. Check your internet connection."_s
                                    << true;
    }
    void loginFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        QFETCH(bool, network);
        ScriptedServer server;
        server.reply("/api/v1/learning/login", status, reply);
        // With status 0 the scripted server still runs, but the device is pointed at a closed port
        // and never reaches it.
        Device device(status ? server.base() : u"http://127.0.0.1:"_s + QString::number(closedPort()));
        Learning &l = *device.learning;
        await(l.session().init());
        QSignalSpy changed(&l, &Learning::changed);
        QCOMPARE(await(l.session().login(u"tavrino"_s, u"a"_s, u"b"_s)), expected);
        // A failed sign-in changes nothing the learner sees, so it must not announce a change.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!l.signedIn());
        QCOMPARE(l.session().netReason().has_value(), network);
        // Only the closed port gives a reason text known beforehand. The reply without a customer
        // is checked just for having a reason.
        if (status == 0) {
            QCOMPARE(*l.session().netReason(), u"Connection refused"_s);
        }
        QVERIFY(device.prefs->allKeys().isEmpty());
    }

    // A stored store without a usable slug restores as the default store, never as an empty one
    // that the next sign-in would send.
    void restoredStoreSlug_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("slug");
        QTest::newRow("empty") << uR"({"name":"Tavrino","slug":""})"_s << u"tavrino"_s;
        QTest::newRow("blank") << uR"({"name":"Tavrino","slug":"  "})"_s << u"tavrino"_s;
        QTest::newRow("null") << uR"({"name":"Tavrino","slug":null})"_s << u"tavrino"_s;
        QTest::newRow("missing") << uR"({"name":"Tavrino"})"_s << u"tavrino"_s;
        QTest::newRow("not an object") << u"[1]"_s << u"tavrino"_s;
        // The counterpart to the rows above: a usable slug is kept even when the record has no
        // name.
        QTest::newRow("other store") << uR"({"slug":"other-store"})"_s << u"other-store"_s;
    }
    void restoredStoreSlug() {
        QFETCH(QString, record);
        QFETCH(QString, slug);
        ScriptedServer server;
        Device device(server.base());
        device.seed(u"lr.store"_s, record);
        // No token is saved on this device, so the store record is restored without a sign-in to
        // go with it.
        await(device.learning->session().init());
        QCOMPARE(device.learning->storeSlug(), slug);
    }

    void rejectedTokenSignsOutSilently() {
        ScriptedServer server;
        server.reply("/api/v1/learning/me", 401, R"({"error":"Please sign in again."})");
        Device device(server.base());
        device.signIn(u"old"_s);
        // signIn() also hands the token to the client. Clearing it there leaves only the saved
        // copy, as after a restart, so init() has to bring it back from the credential store.
        device.api.setToken(std::nullopt);
        device.seed(u"lr.store"_s, uR"({"slug":"other-store","name":"Other"})"_s);
        device.seed(u"lr.c.courses"_s, u"{}"_s);
        device.prefs->writeStringList(u"lr.pending"_s, {u"3"_s});
        await(device.learning->session().init());
        QTRY_VERIFY(!device.learning->signedIn());
        QTRY_VERIFY(device.credentials.secrets.isEmpty()); // the sign-out goes on after the token
        // The whole key list is compared: the customer record, the cached courses and the queued
        // lesson must be gone. The store record stays, so the next sign-in is offered the same
        // store.
        QCOMPARE(device.prefs->allKeys(), QStringList{u"lr.store"_s});
        QCOMPARE(device.learning->storeSlug(), u"other-store"_s);
        QVERIFY(!device.learning->hasPending());
    }

    void confirmRefreshesOrKeepsSignIn() {
        ScriptedServer server;
        server.reply("/api/v1/learning/me", 200, R"({"customer":{"name":"New Name"},"store":{"slug":"s"}})");
        Device device(server.base());
        device.credentials.secrets.insert(u"lr.token"_s, u"ok"_s);
        device.seed(u"lr.customer"_s, uR"({"name":"Old Name"})"_s);
        await(device.learning->session().init());
        // init() does not wait for the service's answer, so the old name may still show for a
        // moment.
        QTRY_COMPARE(device.learning->name(), u"New Name"_s);
        QCOMPARE(server.requests().last().header("Authorization"), "Bearer ok");
        // Refreshed in memory only: the saved copy is written by sign-in.
        QVERIFY(device.prefs->readString(u"lr.customer"_s)->contains(u"Old Name"));

        // A 500 says nothing about the token, so it must not sign the learner out. The service did
        // answer, so the device does not count as offline either.
        server.reply("/api/v1/learning/me", 500, "{}");
        Device second(server.base());
        second.signIn(u"ok"_s);
        second.api.setToken(std::nullopt);
        await(second.learning->session().init());
        // Awaiting confirm() makes sure that a check has finished before the two results are
        // compared. Right after init() they could pass with no answer in yet.
        await(second.learning->session().confirm());
        QVERIFY(second.learning->signedIn());
        QVERIFY(!second.learning->offline());
    }

    void signOutKeepsStoreLanguageAndFamilyKeys() {
        ScriptedServer server;
        server.reply("/api/v1/learning/login", 200, kLoginReply);
        Device device(server.base());
        Learning &l = *device.learning;
        await(l.session().init());
        QCOMPARE(await(l.session().login(u"tavrino"_s, u"a"_s, u"b"_s)), std::nullopt);
        // The first four keys are the learner's own data and must go at sign-out. The last two lie
        // outside the lr. names and must stay, together with the store record that the sign-in
        // wrote.
        for (const QString &key : {u"lr.c.courses"_s, u"lr.pack.3"_s, u"lr.img.http://x/a.png"_s,
                                   u"lr.reminders"_s, u"app_lang"_s, u"vesk.registry"_s}) {
            device.seed(key, u"{}"_s);
        }
        QSignalSpy changed(&l, &Learning::changed);
        await(l.session().logout());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!l.signedIn());
        QVERIFY(!l.hasPending());
        QCOMPARE(l.name(), QString());
        QCOMPARE(l.storeSlug(), u"tavrino"_s);
        // The remaining keys are compared as a whole and in this order, so a key left behind fails
        // the test as surely as one lost.
        QCOMPARE(device.prefs->allKeys(), QStringList({u"app_lang"_s, u"lr.store"_s, u"vesk.registry"_s}));
        QVERIFY(device.credentials.secrets.isEmpty());
    }

    // Restore reads each key alone: a bad value loses only itself, never the queues after it.
    void restoreReadsEachKeyAlone() {
        Device device(u"http://127.0.0.1:"_s + QString::number(closedPort()));
        device.prefs->writeInt(u"lr.customer"_s, 42); // not a text at all
        // The ids 7, -3, 7, 12, 0, 12 restore as 7, 12: values below 1 are dropped, and a repeated
        // id keeps its first place.
        device.prefs->writeStringList(u"lr.pending"_s, {u"7"_s, u"-3"_s, u"7"_s, u"12"_s, u"0"_s, u"12"_s});
        device.seed(u"lr.ws.pending"_s, uR"({"5":{"answers":{"1":"a"},"done":false}})"_s);
        device.seed(u"lr.practice.pending"_s, uR"([{"minutes":5}])"_s);
        await(device.learning->session().init());
        QVERIFY(device.learning->ready());
        QVERIFY(!device.learning->customer().has_value());
        QCOMPARE(device.learning->outbox().done(), QList<int>({7, 12}));
        QCOMPARE(device.learning->outbox().wsPending().keys(), QList<int>({5}));
        QCOMPARE(device.learning->outbox().practice().size(), 1);
    }

    // Queues far beyond any real one count as damaged: dropped alone, quickly, and replaced on
    // disk by the next queued action.
    void restoreDropsValuesBeyondTheirSize() {
        ScriptedServer server;
        server.breakOff("/api/v1/learning/lesson/5/complete");
        Device device(server.base());
        device.signIn();
        // Builds the stored list by hand as JSON text, from "1" up to "100000" with each id
        // quoted. All the ids are valid, so only the length of the list can be the reason for
        // dropping it.
        QByteArray ids = "[";
        for (int id = 1; id <= 100000; ++id) {
            ids += (id > 1 ? ",\"" : "\"") + QByteArray::number(id) + '"';
        }
        storeRaw(device.prefs->path(), u"lr.pending"_s, 2, ids + ']');
        // One answer of 5 << 20 = 5242880 bytes inside well-formed JSON: again it is the size, not
        // the shape, that makes the value count as damaged.
        storeRaw(device.prefs->path(), u"lr.ws.pending"_s, 0,
                 R"({"5":{"answers":{"1":")" + QByteArray(5 << 20, 'a') + R"("},"done":true}})");
        device.seed(u"lr.practice.pending"_s, uR"([{"minutes":5}])"_s);
        Learning &l = *device.learning;
        await(l.session().init());
        QVERIFY(l.ready());
        // The customer and the practice queue are of normal size and must survive next to the two
        // dropped values.
        QCOMPARE(l.name(), u"Asha Verma"_s);
        QVERIFY(l.outbox().done().isEmpty());
        QVERIFY(l.outbox().wsPending().isEmpty());
        QCOMPARE(l.outbox().practice().size(), 1);

        // The request for lesson 5 is broken off, so the lesson is queued. The new list on disk
        // starts from the emptied queue and holds just 5, not the 100000 old ids as well.
        QCOMPARE(await(l.work().complete(5)), Completion::queued);
        QCOMPARE(device.prefs->readStringList(u"lr.pending"_s), QStringList{u"5"_s});
        // Nothing was queued for this key, so its oversized value is still on disk. Dropping at
        // restore affects memory only; a later write replaces the stored value.
        QVERIFY(device.prefs->readString(u"lr.ws.pending"_s).has_value());
    }

    // The sign-in does not wait for the credential store; the token is written behind it.
    void signInDoesNotWaitOnTheCredentialStore() {
        ScriptedServer server;
        server.reply("/api/v1/learning/login", 200, kLoginReply);
        Device device(server.base());
        device.credentials.writeAfter = std::nullopt; // a keyring prompt nobody answers
        await(device.learning->session().init());
        QCOMPARE(await(device.learning->session().login(u"tavrino"_s, u"a"_s, u"b"_s)), std::nullopt);
        QVERIFY(device.learning->signedIn());
        QVERIFY(device.prefs->readString(u"lr.customer"_s).has_value());
        // The sign-in has finished and its records are saved, while the token has still not
        // reached the credential store.
        QVERIFY(!device.credentials.secrets.contains(u"lr.token"_s));

        Device later(server.base());
        // This store does answer, only late: the token has to arrive there some time after login()
        // has returned.
        later.credentials.writeAfter = std::chrono::milliseconds(200);
        await(later.learning->session().init());
        QCOMPARE(await(later.learning->session().login(u"tavrino"_s, u"a"_s, u"b"_s)), std::nullopt);
        QTRY_COMPARE(later.credentials.secrets.value(u"lr.token"_s), u"t-1"_s);
    }

    // Start-up and sign-out go on without a credential store that keeps them waiting.
    void slowCredentialStore() {
        ScriptedServer server;
        server.reply("/api/v1/learning/me", 200,
                     R"({"customer":{"id":1,"name":"Asha Verma"},"store":{"slug":"s"}})");
        Device device(server.base());
        device.signIn(u"saved"_s);
        device.api.setToken(std::nullopt);
        // The read takes 800 ms but the session waits only 100 ms, so init() returns ready and
        // signed out. The token that arrives about 700 ms later must still be taken up.
        device.credentials.readAfter = std::chrono::milliseconds(800);
        device.learning->session().setCredentialLimit(std::chrono::milliseconds(100));
        await(device.learning->session().init());
        QVERIFY(device.learning->ready());
        QVERIFY(!device.learning->signedIn());
        // The store answers before anyone signed in: the saved sign-in comes back and is checked.
        QTRY_VERIFY(device.learning->signedIn());
        QTRY_COMPARE(server.requests().size(), 1);

        // The removal now never completes. The sign-out must return all the same and delete the
        // customer record.
        device.credentials.removeAfter = std::nullopt;
        await(device.learning->session().logout());
        QVERIFY(!device.learning->signedIn());
        QVERIFY(!device.prefs->readString(u"lr.customer"_s).has_value());
    }

    // A sign-out holds across a restart even when the credential store kept the token.
    void signOutLastsWhenTheTokenStays() {
        ScriptedServer server;
        server.reply("/api/v1/learning/login", 200, kLoginReply);
        Device device(server.base());
        await(device.learning->session().init());
        QCOMPARE(await(device.learning->session().login(u"tavrino"_s, u"a"_s, u"b"_s)), std::nullopt);
        // The token is written behind the sign-in, so wait until it is there. Otherwise the
        // failing removal below would have nothing to leave behind.
        QTRY_VERIFY(device.credentials.secrets.contains(u"lr.token"_s));
        device.credentials.removeFails = true;
        await(device.learning->session().logout());
        QVERIFY(device.credentials.secrets.contains(u"lr.token"_s));

        // A second store on the same client, credentials and preference file stands for the next
        // run. The token is still there but the customer record went with the sign-out, and a
        // restore takes a token only next to that record.
        Learning restarted(&device.api, &device.credentials,
                           [&]() -> QCoro::Task<Preferences *> { co_return device.prefs.get(); });
        await(restarted.session().init());
        QVERIFY(!restarted.signedIn());
    }

    // Work left on the device by a sign-in that lasted its run only belongs to that learner.
    void nextSignInKeepsOnlyTheSameLearnersData_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("kept");
        // The saved learner has id 1 and the name Asha Verma. Id 1 under a new name is the same
        // learner, while id 2 under the old name is not: where there is an id, it decides and not
        // the name.
        QTest::newRow("same id")
            << QByteArray(
                   R"({"token":"t-2","customer":{"id":1,"name":"Asha V."},"store":{"slug":"tavrino"}})")
            << true;
        QTest::newRow("other id")
            << QByteArray(
                   R"({"token":"t-2","customer":{"id":2,"name":"Asha Verma"},"store":{"slug":"tavrino"}})")
            << false;
        // The same id at another store is another learner, so the id counts only together with the
        // store's slug.
        QTest::newRow("other store")
            << QByteArray(
                   R"({"token":"t-2","customer":{"id":1,"name":"Asha Verma"},"store":{"slug":"other"}})")
            << false;
        // Without an id the records themselves are compared: Ravi matches the saved Ravi and keeps
        // the work, Meena does not.
        QTest::newRow("no id, same record")
            << QByteArray(R"({"token":"t-2","customer":{"name":"Ravi"},"store":{"slug":"tavrino"}})") << true;
        QTest::newRow("no id, other record")
            << QByteArray(R"({"token":"t-2","customer":{"name":"Meena"},"store":{"slug":"tavrino"}})")
            << false;
    }
    void nextSignInKeepsOnlyTheSameLearnersData() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, kept);
        ScriptedServer server;
        server.reply("/api/v1/learning/login", 200, reply);
        server.reply("/api/v1/learning/sync", 200, R"({"saved":[],"refused":[]})");
        Device device(server.base());
        // The saved record gets an id exactly when the reply has one, so each row compares records
        // of the same kind.
        const bool withId =
            QJsonDocument::fromJson(reply).object().value(u"customer").toObject().contains(u"id");
        device.seed(u"lr.customer"_s,
                    withId ? uR"({"id":1,"name":"Asha Verma"})"_s : uR"({"name":"Ravi"})"_s);
        device.seed(u"lr.store"_s, uR"({"slug":"tavrino","name":"Tavrino"})"_s);
        device.prefs->writeStringList(u"lr.pending"_s, {u"4"_s});
        device.seed(u"lr.c.courses"_s, uR"({"courses":[]})"_s);
        await(device.learning->session().init());
        QVERIFY(!device.learning->signedIn()); // the token lasted its run only
        QCOMPARE(await(device.learning->session().login(u"tavrino"_s, u"a"_s, u"b"_s)), std::nullopt);
        // The queued lesson and the cached courses stay or go together, in memory as well as on
        // disk.
        QCOMPARE(device.learning->outbox().done(), kept ? QList<int>{4} : QList<int>{});
        QCOMPARE(device.prefs->readString(u"lr.c.courses"_s).has_value(), kept);
        QCOMPARE(device.prefs->readStringList(u"lr.pending"_s).has_value(), kept);
        for (const auto &request : server.requests()) {
            QVERIFY2(kept || !request.path.endsWith("/sync"), "another learner's work was sent");
        }
    }

    // A preference file that cannot be read is set aside and the learner is told once.
    void unreadablePreferenceFileIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // 8192 bytes of x are not an SQLite database, so the file exists but cannot be opened as
        // one.
        bad.write(QByteArray(8192, 'x'));
        bad.close();
        std::unique_ptr<Preferences> prefs = Preferences::openOrRecover(path);
        MemoryCredentialStore credentials;
        auto client = makeClient();
        Api api(client.get(), u"http://127.0.0.1:1"_s);
        // Built by hand because Device opens its preference file without the recovery step. The
        // store is declared last and so destroyed first, before the client, credentials and
        // preferences it points to.
        Learning learning(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return prefs.get(); });
        await(learning.session().init());
        QVERIFY(learning.ready());
        QVERIFY(learning.savedDataReset());
    }

    // Runs against the real child process, so VU_DEMO_SERVICE must name its program; without it
    // start() returns false and the test fails.
    void signsInToTheDemoService() {
        DemoService demo;
        QVERIFY(demo.start());
        Device device(demo.base());
        Learning &l = *device.learning;
        await(l.session().init());
        const auto wrong = await(l.session().login(u"tavrino"_s, u"asha@tavrino.in"_s, u"nope"_s));
        QVERIFY(wrong.has_value());
        QVERIFY(!wrong->isEmpty());
        // A refusal from a service that answered is not a network failure, so it leaves no network
        // reason.
        QVERIFY(!l.session().netReason().has_value());
        QCOMPARE(await(l.session().login(u" tavrino "_s, u"asha@tavrino.in"_s, u"tavrino123"_s)),
                 std::nullopt);
        QCOMPARE(l.name(), u"Asha Verma"_s);

        // A restart with the service down stays signed in and offline.
        demo.stop();
        // base() still gives the old port after stop(), so this device calls an address where the
        // service no longer listens.
        Device restarted(demo.base());
        restarted.credentials.secrets = device.credentials.secrets;
        // The store asks for its preferences through a function that reads this member when
        // called, so the first device's file can be put in here. That has to happen before init()
        // reads the saved records.
        restarted.prefs = std::make_unique<Preferences>(device.prefs->path());
        await(restarted.learning->session().init());
        QTRY_VERIFY(restarted.learning->offline());
        QVERIFY(restarted.learning->signedIn());
        QCOMPARE(restarted.learning->name(), u"Asha Verma"_s);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
