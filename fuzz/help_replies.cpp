// The help centre's replies: the topics (as the service sends them and as the device keeps
// them), searched and shown as cards, and the replies to a question and to a support ticket,
// which arrive over a real HTTP exchange with a server on loopback that answers the input.
//
// Input: one byte choosing the status of the replies, then the body.

#include "api/client_io.h"
#include "fuzz_support.h"
#include "help/vesk_help.h"
#include "store/preferences.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Answers every request with the reply of the moment, then closes the connection.
class ReplyServer : public QTcpServer {
public:
    ReplyServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int status = 200;
    QByteArray body;

private:
    void serve(QTcpSocket *socket) {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        static const QRegularExpression lengthHeader(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
        const auto match = lengthHeader.match(QString::fromLatin1(request.left(end)));
        const qsizetype length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (request.size() < end + 4 + length) {
            return;
        }
        m_requests.remove(socket);
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> m_requests;
};

ReplyServer *g_server = nullptr;
VeskHelpClient *g_help = nullptr;

void readCards(const QVariantList &cards) {
    for (const QVariant &card : cards) {
        (void)card.toMap().value(QStringLiteral("steps")).toStringList();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    g_server = new ReplyServer;
    if (!g_server->listen(QHostAddress::LocalHost)) {
        std::abort();
    }
    static const std::unique_ptr<HttpClient> http = makeClient();
    // The device's copy of the topics, in a store of the run's own.
    static QTemporaryDir dir;
    static Preferences prefs(dir.filePath(QStringLiteral("prefs.sqlite")));
    g_help = new VeskHelpClient(http.get(), QStringLiteral("http://127.0.0.1:%1").arg(g_server->serverPort()),
                                []() -> QCoro::Task<Preferences *> { co_return &prefs; },
                                {std::chrono::seconds(5), std::chrono::seconds(5)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int statuses[] = {200, 201, 400, 429, 500, 503};
    const int status = size > 0 ? statuses[data[0] % std::size(statuses)] : 200;
    const QByteArray body = size > 0 ? fuzz::bytes(data + 1, size - 1) : QByteArray();
    const QString text = QString::fromUtf8(body);

    // Topics, searched by the words of their own titles and by nothing.
    const VeskHelpTopics topics = VeskHelpClient::decode(text);
    for (const QJsonObject &topic : topics) {
        const QString words = VeskHelpClient::searchText(topic);
        (void)VeskHelpClient::shown(topics, words.left(12));
    }
    (void)VeskHelpClient::shown(topics, QString());

    // The topics, a question and a ticket answered by the input.
    g_server->status = status;
    g_server->body = body;
    VeskHelp help(g_help);
    // The topics fetched from the service (and kept on the device) when the page loads.
    fuzz::run(help.loadTask());
    if (help.refreshing()) {
        std::abort();
    }
    readCards(help.shown());
    fuzz::run(help.askTask(QStringLiteral("how do I sign in")));
    if (help.asking()) {
        std::abort();
    }
    readCards(help.chat());
    for (const QVariant &entry : help.chat()) {
        readCards(entry.toMap().value(QStringLiteral("sources")).toList());
    }
    if (!topics.isEmpty()) {
        help.focusTopic(VeskHelpClient::searchText(topics.first()).left(4));
    }
    readCards(help.shown());
    QString snack;
    QObject::connect(&help, &VeskHelp::snack, [&snack](const QString &shown) { snack = shown; });
    fuzz::run(help.contactTask(QStringLiteral("Asha"), QStringLiteral("98765 43210"),
                               QStringLiteral("The quiz does not open.")));
    if (snack.isEmpty()) {
        std::abort();
    }
    return 0;
}
