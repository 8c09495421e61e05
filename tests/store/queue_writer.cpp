// Finishes lessons with the network away, as fast as it can, and reports each lesson once
// `complete` has answered "queued", so a test can kill it at any instant and check the queue.
#include "api/api.h"
#include "platform/credential_store.h"
#include "scripted_server.h"
#include "store/learning.h"
#include "store/preferences.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    Preferences prefs(QString::fromLocal8Bit(argv[1]));
    const int first = QByteArray(argv[2]).toInt();
    // A port nobody listens on: every completion fails for want of a network.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());

    auto client = makeClient();
    Api api(client.get(), base);
    api.setToken(QStringLiteral("t-1"));
    MemoryCredentialStore credentials;
    Learning learning(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
    QCoro::waitFor([](Learning *l, int id) -> QCoro::Task<> {
        co_await l->session().init();
        l->api()->setToken(QStringLiteral("t-1"));
        for (;; ++id) {
            if (co_await l->work().complete(id) == Completion::queued) {
                std::printf("%d\n", id);
                std::fflush(stdout);
            }
        }
    }(&learning, first));
    return 0;
}
