// The demo learning service: the learning API with a sample store on loopback,
// for running the app and for its tests.
//
// Run:   vu_demo_service --port 8080        (0 picks a free port)
// Then:  curl -s localhost:8080/api/v1/learning/login -d '{"store":"tavrino",
//          "login":"asha@tavrino.in","password":"tavrino123"}'
//        curl -s -H 'Authorization: Bearer <token>' localhost:8080/api/v1/learning/courses
// It prints "listening on 127.0.0.1:<port>" once it listens and runs until
// SIGTERM or SIGINT. Options: --data <dir> (sample data, default: demo/data of
// the source tree), --today <yyyy-mm-dd> (pin the service's date), --state
// <file> (keep the learners' progress in this file across restarts), --log
// (one line per request on stderr).

#include "core/demo_server.h"
#include "quit_on_signal.h"
#include "routes/demo_routes.h"

#include <QCommandLineParser>
#include <QDate>
#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void fail(const QString &text) {
    std::fprintf(stderr, "vu_demo_service: %s\n", qPrintable(text));
}

void addOptions(QCommandLineParser &parser) {
    parser.addHelpOption();
    parser.addOptions({
        {u"port"_s, u"Port to listen on; 0 picks a free one."_s, u"n"_s, u"0"_s},
        {u"data"_s, u"Folder of the sample data."_s, u"dir"_s, QString::fromUtf8(VU_DEMO_DATA_DIR)},
        {u"today"_s, u"The service's date, as yyyy-mm-dd."_s, u"date"_s},
        {u"state"_s, u"File that keeps the learners' state across restarts."_s, u"file"_s},
        {u"log"_s, u"Print one line per request on stderr."_s},
    });
}

} // namespace

int main(int argc, char *argv[]) {
    // A GUI application for the fonts and the PDF writer of the worksheet
    // PDFs, on the offscreen platform: the service shows no window and must
    // run without a display, whatever platform its environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(u"port"_s).toUInt(&portOk);
    const QDate today = QDate::fromString(parser.value(u"today"_s), Qt::ISODate);
    if (!portOk || port > 65535 || (parser.isSet(u"today"_s) && !today.isValid())) {
        fail(u"bad --port or --today value"_s);
        return 2;
    }

    DemoServer server;
    if (!server.load(parser.value(u"data"_s))) {
        fail(server.loadError());
        return 1;
    }
    if (const QStringList problems = installDemoRoutes(server); !problems.isEmpty()) {
        fail(problems.join(u"; "_s));
        return 1;
    }
    // A broken state file must not keep the demo from serving: the learners
    // start from the sample, and the next change writes a sound file.
    if (parser.isSet(u"state"_s)) {
        if (const QString problem = server.keepStateIn(parser.value(u"state"_s)); !problem.isEmpty())
            fail(problem + u"; starting from the sample state"_s);
    }
    server.setToday(today);
    server.setLogging(parser.isSet(u"log"_s));

    // Before the "listening" line, so a test that stops the demo as soon as
    // it has read the line gets a clean quit.
    QuitOnSignal quitOnSignal;
    const quint16 bound = server.listenLocal(static_cast<quint16>(port));
    if (bound == 0) {
        fail(u"cannot listen on 127.0.0.1:"_s + QString::number(port));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(bound));
    std::fflush(stdout);
    return app.exec();
}
