#pragma once

#include "demo_route.h"
#include "sample_data.h"
#include "session_book.h"
#include "state_file.h"

#include <QAbstractHttpServer>
#include <QDate>
#include <optional>
#include <vector>

// The demo learning service: sample data, the learners' sessions and a route
// table. Features add routes through route(); this class only matches paths,
// checks the bearer token, decodes JSON bodies and turns misses into JSON
// errors, so the client always gets {"error": ...} for a status of 400 or more.
class DemoServer : public QAbstractHttpServer {
public:
    using Method = QHttpServerRequest::Method;
    using Access = DemoRoute::Access;

    explicit DemoServer(QObject *parent = nullptr);

    // Reads the data folder and makes one session per sample learner.
    [[nodiscard]] bool load(const QString &dataDir);
    QString loadError() const { return m_data.error(); }
    const SampleData &data() const { return m_data; }
    SessionBook &sessions() { return m_sessions; }

    // Learning routes need a signed-in learner unless they say otherwise.
    void route(Method method, const QString &pattern, DemoRoute::Handler handler,
               Access access = Access::Learner);

    // The service's date is the date in India; tests may pin it so that
    // date-bound sample data (drip locks, streaks) stays as they expect.
    QDate today() const;
    void setToday(QDate date) { m_today = date; }
    void setLogging(bool on) { m_logging = on; }

    // Restores the learners' state from the file and writes it back after
    // every request that changed a learner's state. Without it, state lives in
    // memory only. Returns why the file could not be read (the learners then
    // start from the sample state), or empty.
    [[nodiscard]] QString keepStateIn(const QString &path);

    // Listens on 127.0.0.1 only; port 0 picks a free port. Returns the port,
    // or 0 when listening failed.
    quint16 listenLocal(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHttpServerResponse answer(const QHttpServerRequest &request);
    QHttpServerResponse run(const DemoRoute &route, const QHttpServerRequest &request, QStringList args);
    Session *sessionFor(const QHttpServerRequest &request) const;
    static std::optional<QJsonObject> bodyOf(const QHttpServerRequest &request);
    void log(const QHttpServerRequest &request, const QHttpServerResponse &response) const;
    void saveState() const;

    SampleData m_data;
    SessionBook m_sessions;
    std::vector<DemoRoute> m_routes;
    std::optional<StateFile> m_stateFile;
    QDate m_today;
    bool m_logging = false;
};
