#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

// One run of the demo service binary with options of the test's choosing (the
// shared DemoService fixture starts it with fixed ones), and plain HTTP calls
// to it as the sample learner. kill() ends it without a chance to save, as a
// crash or power cut would.
class DemoRun {
public:
    struct Reply {
        int status = 0;
        QJsonObject body;
    };
    // A reply that is not JSON (a PDF, a page): its status, type and bytes.
    struct RawReply {
        int status = 0;
        QByteArray type;
        QByteArray bytes;
    };

    static constexpr auto token = "tvr_asha_5c1e9b27d4a84f03";

    DemoRun() = default;
    DemoRun(const DemoRun &) = delete;
    DemoRun &operator=(const DemoRun &) = delete;
    ~DemoRun() { kill(); }

    // Starts the service on a free port with the test date pinned; false when
    // it did not come up.
    bool start(const QStringList &extra = {}) {
        using namespace Qt::StringLiterals;
        const QString program = qEnvironmentVariable("VU_DEMO_SERVICE");
        if (program.isEmpty()) {
            qWarning("VU_DEMO_SERVICE is not set");
            return false;
        }
        m_process = std::make_unique<QProcess>();
        // One channel, so start-up reports stay in order before the listening line.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(program, QStringList{u"--port"_s, u"0"_s, u"--today"_s, today} + extra);
        static const QRegularExpression listening(u"listening on 127\\.0\\.0\\.1:(\\d+)"_s);
        QByteArray out;
        QRegularExpressionMatch found;
        while (!found.hasMatch() && m_process->waitForReadyRead(10000)) {
            out += m_process->readAllStandardOutput();
            found = listening.match(QString::fromUtf8(out));
        }
        m_startOutput = QString::fromUtf8(out);
        if (!found.hasMatch())
            return false;
        m_root = u"http://127.0.0.1:"_s + found.captured(1);
        m_base = m_root + u"/api/v1/learning/"_s;
        return true;
    }

    void kill() {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    // What the service printed up to its listening line, start-up reports included.
    QString startOutput() const { return m_startOutput; }

    Reply get(const QString &path) { return call("GET", path, {}); }
    Reply post(const QString &path, const QJsonObject &body = {}) {
        return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // GET of any path from the service's root, with the learner's token or
    // without any.
    RawReply getRaw(const QString &path, bool withToken = true) {
        QNetworkRequest request(QUrl(m_root + path));
        if (withToken)
            request.setRawHeader("Authorization", QByteArray("Bearer ") + token);
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

    // The service's date in every run: a Tuesday, before the drip dates of course 101.
    static inline const QString today = QStringLiteral("2026-12-15");

private:
    Reply call(const QByteArray &method, const QString &path, const QByteArray &data) {
        QNetworkRequest request(QUrl(m_base + path));
        request.setRawHeader("Authorization", QByteArray("Bearer ") + token);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, data));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    std::unique_ptr<QProcess> m_process;
    QNetworkAccessManager m_network;
    QString m_root;
    QString m_base;
    QString m_startOutput;
};
