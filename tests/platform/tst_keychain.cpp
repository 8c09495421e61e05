/*
 * Takes one secret through its whole life in the credential store: absent, written, read back and
 * removed.
 */
#include "platform/keychain_credential_store.h"
#include "wait.h"

#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

// Runs against the Secret Service of the session bus that the test script starts.
class TestKeychain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secretRoundTrip() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("no session bus: run through scripts/test.sh");
        }
        // A random name per run keeps entries left by an earlier run from being found by the first
        // read, which must come back empty.
        KeychainCredentialStore store(u"Vu Viduraze test "_s + QUuid::createUuid().toString());
        QVERIFY(!await(store.read(u"lr.token"_s)).has_value());
        // The letter τ shows that text beyond ASCII survives the round trip.
        QVERIFY(await(store.write(u"lr.token"_s, u"secret-τ"_s)));
        QCOMPARE(await(store.read(u"lr.token"_s)), u"secret-τ"_s);
        await(store.remove(u"lr.token"_s));
        QVERIFY(!await(store.read(u"lr.token"_s)).has_value());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
