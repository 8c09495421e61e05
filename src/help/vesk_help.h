#pragma once

// The help centre: topics kept on the device and refreshed from the help service, a search
// over them, questions the service answers and messages to support. Nothing here throws to
// its callers; every failure becomes an empty result.

#include "store/prefs_source.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <optional>
#include <qqmlintegration.h>

class HttpClient;

using VeskHelpTopics = QList<QJsonObject>;

// The whole-exchange limits of the topics request and of questions and tickets.
struct VeskHelpLimits {
    std::chrono::milliseconds topics = std::chrono::seconds(8);
    std::chrono::milliseconds post = std::chrono::seconds(30);
};

// The help service of the family, at the root of the service's origin, and the topics this
// device keeps of it.
class VeskHelpClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by the app root")
public:
    using Limits = VeskHelpLimits;
    // The largest reply read.
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    // `prefs` keeps the topics last fetched.
    VeskHelpClient(HttpClient *http, const QString &serviceUrl, PrefsSource prefs, Limits limits = {},
                   QObject *parent = nullptr);

    const PrefsSource &prefs() const { return m_prefs; }
    // The topics last fetched into `prefs`, or the built-in ones when nothing usable is stored.
    static QCoro::Task<VeskHelpTopics> saved(PrefsSource prefs);
    // The service's topics, stored on success; none on any failure. `reached`, when given, says
    // whether the service replied at all (with any status): only when it did not is the
    // learner offline.
    QCoro::Task<std::optional<VeskHelpTopics>> refresh(bool *reached = nullptr);
    // Posts to the help service; the reply object with "_status" added (only "_status" when the
    // body is no JSON object), or none when no reply came.
    QCoro::Task<std::optional<QJsonObject>> post(QString path, QJsonObject body);
    // The web help centre, opened in the browser.
    QString webUrl() const;

    // The built-in topics as one JSON text {"topics": [...]}.
    static const QString &builtIn();
    // A topics reply (a list, or an object with a "topics" list) → its object elements.
    static VeskHelpTopics decode(const QString &text);
    // The lower-case text a search looks in.
    static QString searchText(const QJsonObject &topic);
    // The topics holding every word of `query`, in their order.
    static VeskHelpTopics shown(const VeskHelpTopics &topics, const QString &query);

private:
    struct Exchange;
    QCoro::Task<std::optional<Exchange>> exchange(QNetworkRequest request, std::optional<QByteArray> post,
                                                  std::chrono::milliseconds limit);

    HttpClient *m_http;
    // Scheme, host and port of the service: the help API sits at its root whatever the base path.
    QString m_origin;
    PrefsSource m_prefs;
    Limits m_limits;
};

// What the help page shows and does; the page only lays it out.
class VeskHelp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList topics READ topics NOTIFY changed)
    Q_PROPERTY(QVariantList shown READ shown NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString focus READ focus NOTIFY changed)
    Q_PROPERTY(QVariantList chat READ chat NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString webUrl READ webUrl NOTIFY changed)
    // The help service; set once, before load().
    Q_PROPERTY(VeskHelpClient *client READ client WRITE setClient NOTIFY changed)
public:
    explicit VeskHelp(QObject *parent = nullptr);
    explicit VeskHelp(VeskHelpClient *client, QObject *parent = nullptr);

    VeskHelpClient *client() const { return m_client; }
    void setClient(VeskHelpClient *client);

    QVariantList topics() const;
    // The search's result, the focused topic first, as cards: {id, icon, title, summary,
    // purpose, steps, flow, tips, focused}, texts only.
    QVariantList shown() const;
    bool offline() const { return m_offline; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString focus() const { return m_focus; }
    // Newest first: {question, answer (absent while waiting), sources (as cards)}.
    QVariantList chat() const;
    bool asking() const { return m_asking; }
    // From load() until the service's topics have come or failed.
    bool refreshing() const { return m_refreshing; }
    QString webUrl() const { return m_client ? m_client->webUrl() : QString(); }

    // The saved topics at once, then the service's.
    Q_INVOKABLE void load();
    // False when nothing was sent (blank question, or one already out): the field keeps its text.
    Q_INVOKABLE bool sendQuestion(const QString &text);
    // A source of an answer: its topic first and open, and the search cleared (the page's
    // field keeps its text; its next change filters again). Bind the field one way only.
    Q_INVOKABLE void focusTopic(const QString &id);
    // False, with the snack bar's text in `message`, when the form lacks what support needs.
    Q_INVOKABLE bool contact(const QString &name, const QString &contact, const QString &message);
    // The key a topic's open state is kept under, so a newly focused topic opens afresh.
    Q_INVOKABLE QString tileKey(const QString &id) const;

    VeskHelpTopics topicList() const { return m_topics; }
    QCoro::Task<> loadTask();
    QCoro::Task<> askTask(QString question);
    QCoro::Task<> contactTask(QString name, QString contact, QString message);

Q_SIGNALS:
    void changed();
    // A snack bar text for the page.
    void snack(const QString &text);

private:
    struct Chat {
        QString question;
        std::optional<QString> answer;
        QList<QJsonObject> sources;
    };

    QPointer<VeskHelpClient> m_client;
    VeskHelpTopics m_topics;
    bool m_offline = false;
    QString m_query;
    QString m_focus;
    QList<Chat> m_chat;
    bool m_asking = false;
    bool m_refreshing = false;
};
