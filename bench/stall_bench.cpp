// The longest stall of the event loop while the store does its heaviest device work: a
// sign-out that removes 500 saved pictures of 100 KB, and saving a 2,000-lesson course for
// offline use (reply parse, encoding and the write). A 1 ms timer ticks throughout; the widest
// gap between two ticks is the stall the learner would see as a frozen window.
#include "bench_stats.h"
#include "device.h"
#include "scripted_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
QByteArray bigPack() {
    QJsonArray lessons;
    for (int id = 1; id <= 2000; ++id) {
        QJsonArray paragraphs;
        for (int p = 0; p < 4; ++p) {
            paragraphs.append(
                u"Paragraph %1 of lesson %2: say it slowly, then say it again with a smile."_s.arg(p).arg(
                    id));
        }
        lessons.append(QJsonObject{{u"id"_s, id},
                                   {u"title"_s, u"Lesson %1: speaking with confidence"_s.arg(id)},
                                   {u"minutes"_s, 5 + id % 7},
                                   {u"paragraphs"_s, paragraphs},
                                   {u"image"_s, u"/static/lessons/%1.png"_s.arg(id)}});
    }
    return QJsonDocument(QJsonObject{{u"saved_at"_s, u"2026-12-15T09:00:00Z"_s}, {u"lessons"_s, lessons}})
        .toJson(QJsonDocument::Compact);
}

// Runs `work` on the event loop and returns the widest gap between two ticks of a 1 ms timer.
template <typename Work> double longestStallMs(Work work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 widest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        widest = std::max(widest, now - last);
        last = now;
    });
    ticker.start(1);
    await(work());
    const qint64 end = clock.nsecsElapsed();
    widest = std::max(widest, end - last);
    return double(widest) / 1e6;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = 7;

    std::vector<double> signOut;
    for (int run = 0; run < runs; ++run) {
        Device device(u"http://127.0.0.1:1"_s);
        device.signIn();
        const QString picture = QString::fromLatin1(QByteArray(100 * 1024, 'p').toBase64());
        Preferences::Batch seed;
        for (int i = 0; i < 500; ++i) {
            seed.setString(u"lr.img.https://cdn.example/p%1.png"_s.arg(i), picture);
        }
        device.prefs->apply(seed);
        await(device.learning->session().init());
        signOut.push_back(longestStallMs([&] { return device.learning->session().logout(); }));
    }

    const QByteArray pack = bigPack();
    ScriptedServer server;
    server.reply("/api/v1/learning/course/1/offline", 200, pack);
    std::vector<double> save;
    for (int run = 0; run < runs; ++run) {
        Device device(server.base());
        device.signIn();
        await(device.learning->session().init());
        save.push_back(longestStallMs(
            [&]() -> QCoro::Task<> { co_await device.learning->library().saveForOffline(1); }));
    }

    const Stats out = stats(signOut);
    const Stats saved = stats(save);
    std::printf("longest event-loop stall (median / worst of %d runs)\n", runs);
    std::printf("  sign-out with 500 pictures of 100 KB:      %7.2f / %7.2f ms (target < 16 ms)\n",
                out.median, out.worst);
    std::printf("  saving a 2,000-lesson pack (%4lld KB):      %7.2f / %7.2f ms (target < 50 ms)\n",
                static_cast<long long>(pack.size() / 1024), saved.median, saved.worst);
    return 0;
}
