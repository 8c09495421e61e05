// An outline of 50 sections and 2,000 lessons, from the service and from the device's copy,
// through the done overlay and the views, as the course screen would read it.
#include "bench_stats.h"
#include "device.h"
#include "scripted_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Builds a synthetic course reply, serves it from a local scripted server and times reading it
// three ways: over HTTP, after the server is gone, and from an outline already parsed. main drives
// the passes through medianMs, and readAll touches the fields so that each pass includes the cost
// of the views. The order matters: the online pass has to run before the server is dropped,
// because the second pass answers from the copy it left.
QByteArray bigOutline() {
    QJsonArray sections;
    int id = 1;
    for (int s = 0; s < 50; ++s) {
        QJsonArray lessons;
        // id is not reset per section, so ids run from 1 to 2000 and the section at index s starts
        // at s * 40 + 1.
        for (int l = 0; l < 40; ++l, ++id) {
            // The moduli mix the cases: id 50 (s = 1, l = 9) is a text of 7 minutes, not done,
            // locked by "drip" and with a worksheet.
            lessons.append(QJsonObject{{u"id"_s, id},
                                       {u"title"_s, u"Lesson %1: speaking with confidence"_s.arg(id)},
                                       {u"type"_s, l % 4 == 0 ? u"video"_s : u"text"_s},
                                       {u"minutes"_s, 5 + l % 7},
                                       {u"done"_s, id % 3 == 0},
                                       {u"locked"_s, id % 50 == 0 ? u"drip"_s : QString()},
                                       {u"unlock_on"_s, u"2027-01-10"_s},
                                       {u"has_worksheet"_s, id % 5 == 0}});
        }
        sections.append(QJsonObject{
            {u"title"_s, u"Section %1"_s.arg(s + 1)}, {u"track"_s, u"core"_s}, {u"lessons"_s, lessons}});
    }
    const QJsonObject outline{{u"course"_s, QJsonObject{{u"id"_s, 1}, {u"title"_s, u"Big course"_s}}},
                              {u"sections"_s, sections},
                              {u"progress"_s, QJsonObject{{u"streak"_s, 3}}}};
    return QJsonDocument(outline).toJson(QJsonDocument::Compact);
}

// Reads every field the course screen shows, so lazy views pay their full cost.
int readAll(const Outline &outline) {
    // The sum has no meaning of its own; it makes the result depend on the fields read, so the
    // reads cannot be dropped as unused.
    int sum = outline.course().id();
    for (const Section &section : outline.sections()) {
        sum += int(section.title().size());
        for (const LessonRef &lesson : section.lessons()) {
            sum += lesson.id() + lesson.minutes() + int(lesson.done()) + int(lesson.title().size()) +
                   int(lesson.locked().has_value()) + int(lesson.hasWorksheet());
        }
    }
    return sum;
}

template <typename F> double medianMs(int runs, F &&f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // A new timer for each run keeps the bookkeeping between runs out of the samples.
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(std::move(times));
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QByteArray body = bigOutline();
    const int runs = 21;
    // Writes to a volatile must be carried out, so the compiler cannot discard the work whose
    // result lands here.
    volatile int sink = 0;

    // Held by pointer so that it can be destroyed midway while the device keeps its address.
    auto server = std::make_unique<ScriptedServer>();
    server->reply("/api/v1/learning/course/1", 200, body);
    Device device(server->base());
    device.signIn();
    // Some lessons finished on the device, so the overlay has work to do.
    device.prefs->writeStringList(u"lr.pending"_s, {u"7"_s, u"700"_s, u"1999"_s});
    // None of the queued ids 7, 700 and 1999 is a multiple of 3, so the reply marks all three as
    // not done and differs from the device's list.
    await(device.learning->session().init());

    std::printf("outline: 50 sections, 2000 lessons, %lld KB of JSON (median of %d)\n",
                static_cast<long long>(body.size() / 1024), runs);
    const double online =
        medianMs(runs, [&] { sink = sink + readAll(await(device.learning->library().outline(1))); });
    std::printf("  from the service (loopback HTTP, parse, cache write, overlay, views): %8.2f ms\n", online);

    server.reset(); // the service goes away; the saved copy answers
    const double cached =
        medianMs(runs, [&] { sink = sink + readAll(await(device.learning->library().outline(1))); });
    std::printf(
        "  from the device's copy (refused connection, read, overlay, views):    %8.2f ms (target < 30 ms)\n",
        cached);

    // Parsed once outside the timing and without the device, so this figure holds no network,
    // storage or overlay work and shows how much of the other two is field access.
    const Outline parsed = fromJson<Outline>(QJsonDocument::fromJson(body).object());
    const double views = medianMs(runs, [&] { sink = sink + readAll(parsed); });
    std::printf("  views alone (every field of every lesson):                             %8.2f ms\n", views);
    // The target is only printed; missing it does not change the exit code.
    return 0;
}
