// A learner's day with the network away, as fast as it goes, until the process is killed: it
// writes preferences, finishes lessons, saves worksheet answers and logs practice, in turn, and
// prints one line for each once the store has answered that it is stored or queued:
//   pref <key number> <round>      the preference "crash.pref.<key number>" holds that round
//   done <lesson id>               the lesson is queued as finished
//   ws <lesson id> <serial>        the lesson's queued answers are those of that serial
//   practice <serial>              the practice log with the note "p<serial>" is queued
// Usage: crash_worker <preference file> <first serial>
#include "api/api.h"
#include "api/client_io.h"
#include "platform/credential_store.h"
#include "scripted_server.h"
#include "store/learning.h"
#include "store/preferences.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
// The value of round `round` of preference `key`; mirrored by the test that checks it.
QString prefValue(int key, int round) {
    return QStringLiteral("k%1r%2;").arg(key).arg(round).repeated(1 + (qint64(round) * 37 + key * 11) % 300);
}

void report(const QByteArray &line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QCoro::Task<> work(Learning *learning, Preferences *prefs, int serial) {
    co_await learning->session().init();
    learning->api()->setToken(QStringLiteral("t-1"));
    for (;; ++serial) {
        try {
            switch (serial % 4) {
            case 0: {
                const int key = serial / 4 % 6;
                co_await prefs->setString(QStringLiteral("crash.pref.%1").arg(key), prefValue(key, serial));
                report("pref " + QByteArray::number(key) + ' ' + QByteArray::number(serial));
                break;
            }
            case 1:
                if (co_await learning->work().complete(serial) == Completion::queued) {
                    report("done " + QByteArray::number(serial));
                }
                break;
            case 2: {
                const int lesson = 1 + serial / 4 % 9;
                const QJsonObject answers{{QStringLiteral("1"), QStringLiteral("w%1").arg(serial)}};
                if (!co_await learning->work().saveWorksheet(lesson, answers, serial % 8 == 2)) {
                    report("ws " + QByteArray::number(lesson) + ' ' + QByteArray::number(serial));
                }
                break;
            }
            default: {
                Coursework::PracticeLog log;
                log.minutes = 1 + serial % 45;
                log.note = QStringLiteral("p%1").arg(serial);
                if (!co_await learning->work().logPractice(1, std::move(log))) {
                    report("practice " + QByteArray::number(serial));
                }
                break;
            }
            }
        } catch (const std::exception &e) {
            // Not reported, so not expected afterwards; said on stderr for whoever looks.
            std::fprintf(stderr, "serial %d failed: %s\n", serial, e.what());
        }
    }
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    Preferences prefs(QString::fromLocal8Bit(argv[1]));
    // A port nobody listens on: every request fails for want of a network, so work is queued.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());

    auto client = makeClient();
    Api api(client.get(), base);
    MemoryCredentialStore credentials;
    Learning learning(&api, &credentials, [&]() -> QCoro::Task<Preferences *> { co_return &prefs; });
    QCoro::waitFor(work(&learning, &prefs, QByteArray(argv[2]).toInt()));
    return 0;
}
