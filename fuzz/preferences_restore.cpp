// The learning store's saved state read back at start-up: the "lr." values a real preference
// file holds (the learner, the store, the three queues, the reminders), written there from
// the input and restored. What is restored, saved again and restored once more is the same.
//
// Input: the values in key order, separated by the byte 0x1E; the items of the list value
// "lr.pending" separated by 0x1F.

#include "api/api.h"
#include "api/client_io.h"
#include "fuzz_support.h"
#include "platform/credential_store.h"
#include "reminders/study_reminders.h"
#include "store/learning.h"
#include "store/preferences.h"

namespace {

const QStringList kTextKeys{QStringLiteral("lr.customer"), QStringLiteral("lr.store"),
                            QStringLiteral("lr.ws.pending"), QStringLiteral("lr.practice.pending"),
                            QStringLiteral("lr.reminders")};
const QString kListKey = QStringLiteral("lr.pending");

Preferences *g_prefs = nullptr;
Api *g_api = nullptr;
StudyReminders *g_reminders = nullptr;

QCoro::Task<Preferences *> prefsOfRun() {
    co_return g_prefs;
}

struct Restored {
    QList<int> done;
    QMap<int, QJsonObject> ws;
    QList<QJsonObject> practice;
    QString slug, storeName, name;
    bool operator==(const Restored &) const = default;
};

Restored restore() {
    MemoryCredentialStore credentials;
    Learning learning(g_api, &credentials, &prefsOfRun);
    fuzz::run(learning.session().init());
    if (!learning.ready()) {
        std::abort();
    }
    // Lesson ids are never below 1 and never twice.
    const QList<int> &done = learning.outbox().done();
    for (qsizetype i = 0; i < done.size(); ++i) {
        if (done[i] < 1 || done.indexOf(done[i]) != i) {
            std::abort();
        }
    }
    Restored out{learning.outbox().done(), learning.outbox().wsPending(), learning.outbox().practice(),
                 learning.storeSlug(),     learning.storeName(),          learning.name()};
    if (out.slug.isEmpty()) {
        std::abort();
    }
    (void)learning.hasPending();
    // Saved again as the next queued action would save them.
    fuzz::run(learning.outbox().save());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    static std::unique_ptr<Preferences> prefs =
        Preferences::openOrRecover(fuzz::scratch() + QStringLiteral("/prefs.sqlite"));
    g_prefs = prefs.get();
    static std::unique_ptr<HttpClient> client = makeClient();
    // Nothing listens there: a restore makes no request, and none may reach anything.
    static Api api(client.get(), QStringLiteral("http://127.0.0.1:9"));
    g_api = &api;
    static StudyReminders reminders(&prefsOfRun);
    g_reminders = &reminders;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QList<QByteArray> values = fuzz::bytes(data, size).split('\x1e');
    Preferences::Batch batch;
    for (const QString &key : g_prefs->allKeys()) {
        batch.remove(key);
    }
    // Keys without a value in the input are absent, as on a first start.
    auto value = [&](qsizetype i) {
        return i < values.size() ? std::optional(QString::fromUtf8(values[i])) : std::nullopt;
    };
    const QList<qsizetype> textAt{0, 1, 3, 4, 5};
    for (qsizetype k = 0; k < kTextKeys.size(); ++k) {
        if (const auto text = value(textAt[k])) {
            batch.setString(kTextKeys[k], *text);
        }
    }
    if (const auto list = value(2)) {
        QStringList items;
        for (const QByteArray &item : values[2].split('\x1f')) {
            items << QString::fromUtf8(item);
        }
        batch.setStringList(kListKey, items);
    }
    try {
        g_prefs->apply(batch);
    } catch (const PreferenceError &) {
        std::abort();
    }

    const Restored first = restore();
    const Restored second = restore();
    if (!(first == second)) {
        std::abort();
    }
    (void)fuzz::run(g_reminders->load());
    return 0;
}
