#pragma once

#include "scripted_credential_store.h"
#include "store/learning.h"
#include "store/preferences.h"
#include "wait.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// One learner's device for a test: a preference file, an in-memory credential store,
// and the learning store on a client for `base`.
struct Device {
    explicit Device(const QString &base, Api::Limits limits = {},
                    std::function<void(Preferences &)> seed = {})
        : api(client.get(), base, limits) {
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.sqlite")));
        if (seed) {
            seed(*prefs); // before the store exists, as a file left by an earlier run
        }
        learning = std::make_unique<Learning>(
            &api, &credentials, [this]() -> QCoro::Task<Preferences *> { co_return prefs.get(); });
    }
    ~Device() { drain(); }

    // Ends the store's work still out (a sign-in check or a sync behind an action, the writes
    // after it) while everything it touches is alive: requests are aborted and the preference
    // worker emptied. Otherwise it waits for ever on a reply deleted with the client, or resumes
    // into a store already gone. A test whose own store on this device goes first calls it.
    void drain() {
        for (int round = 0, quiet = 0; round < 20 && quiet < 3; ++round) {
            bool aborted = false;
            for (const QPointer<QNetworkReply> reply : client->manager().findChildren<QNetworkReply *>()) {
                if (reply && reply->isRunning()) {
                    aborted = true;
                    reply->abort();
                }
            }
            // One operation at a time, in order: once this read is back, every operation asked
            // before it is done and its caller has gone on.
            try {
                await(prefs->keys());
            } catch (const std::exception &) {
                return; // a broken preference file has no operations to wait for
            }
            quiet = aborted ? 0 : quiet + 1;
        }
    }

    void seed(const QString &key, const QString &value) { prefs->writeString(key, value); }
    // A sign-in saved by an earlier run: the token in the credential store next to the
    // learner's record, which is what a restore takes a token from.
    void saveSignIn(const QString &token = QStringLiteral("t-1")) {
        credentials.secrets.insert(QStringLiteral("lr.token"), token);
        if (!prefs->readString(QStringLiteral("lr.customer"))) {
            seed(QStringLiteral("lr.customer"), QStringLiteral(R"({"id":1,"name":"Asha Verma"})"));
        }
    }
    // Signed in now, and saved.
    void signIn(const QString &token = QStringLiteral("t-1")) {
        saveSignIn(token);
        api.setToken(token);
    }

    QTemporaryDir dir;
    std::unique_ptr<HttpClient> client = makeClient();
    Api api;
    ScriptedCredentialStore credentials;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<Learning> learning;
};
