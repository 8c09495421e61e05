#pragma once

// The family's list of apps: built into the program, replaced by the last registry the
// service published and the device kept. Nothing here ever throws to its callers.

#include "store/prefs_source.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>
#include <qqmlintegration.h>

class HttpClient;

// One family app, an immutable value.
class VeskApp {
    Q_GADGET
    QML_VALUE_TYPE(veskApp)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString emoji MEMBER emoji CONSTANT)
    Q_PROPERTY(QString scheme MEMBER scheme CONSTANT)
    Q_PROPERTY(QString package MEMBER package CONSTANT)
    Q_PROPERTY(QString web MEMBER web CONSTANT)
    Q_PROPERTY(QString about MEMBER about CONSTANT)
    Q_PROPERTY(QVariantMap aboutT READ aboutTMap CONSTANT)
public:
    QString id;
    QString name;
    QString emoji;
    QString scheme;
    QString package;
    QString web;
    QString about;
    QHash<QString, QString> aboutT;
    std::optional<QJsonObject> android;
    std::optional<QJsonObject> windows;
    // The Linux desktop build's entry ("linux"): each platform reads its own.
    std::optional<QJsonObject> linuxDesktop;

    QVariantMap aboutTMap() const;

    // Throws when "about_t", "android", "windows" or "linux" is present but not an object.
    static VeskApp fromJson(const QJsonObject &json);

    bool operator==(const VeskApp &other) const = default;
};

// A JSON value as text, the way the family's own scripts print it: numbers in decimal, true
// and false, null (or a missing value) as "null", arrays and objects as compact JSON.
QString veskJsonText(const QJsonValue &value);

// The registry fetch's whole-exchange limit.
struct VeskRegistryLimits {
    std::chrono::milliseconds fetch = std::chrono::seconds(20);
};

// The family's list of apps for one run: the built-in list until the stored copy or the
// service's registry replaces it.
class VeskRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by the app root")
    // Raised by one each time a registry is applied; views of the family list listen to it.
    Q_PROPERTY(int version READ version NOTIFY changed)
public:
    using Limits = VeskRegistryLimits;
    // The largest registry body read.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // `serviceUrl` is the service's base URL, the one the service client is built with; `prefs`
    // keeps the last registry fetched.
    VeskRegistry(HttpClient *http, const QString &serviceUrl, PrefsSource prefs, Limits limits = {},
                 QObject *parent = nullptr);
    ~VeskRegistry() override;

    const QString &serviceUrl() const { return m_serviceUrl; }
    HttpClient *http() const { return m_http; }
    // The app's page on the service's site.
    QString webUrl(const VeskApp &app) const;

    static const QList<VeskApp> &builtIn();
    const QList<VeskApp> &apps() const { return m_apps; }
    std::optional<VeskApp> appById(const QString &id) const;
    int version() const { return m_version; }

    // Applies the stored copy once per run, then starts the background refresh.
    QCoro::Task<> ensure();
    // True when the service's registry was fetched and applied. Later calls share the first
    // one's result, unless `force` asks again.
    QCoro::Task<bool> refresh(bool force = false);
    // One fetch of the service's registry, applied and stored when usable.
    QCoro::Task<bool> fetch();
    // Applies a registry text; false, with the list unchanged, when it is not a usable one.
    bool apply(const QString &text);

Q_SIGNALS:
    void changed(int version);
    // The stored copy has been applied, once a run: what else the run refreshes starts now.
    void storedApplied();

private:
    struct Shared;
    QCoro::Task<> loadCached(std::shared_ptr<Shared> loading);
    QCoro::Task<> runRefresh(std::shared_ptr<Shared> op);

    HttpClient *m_http;
    QString m_serviceUrl;
    PrefsSource m_prefs;
    Limits m_limits;
    QList<VeskApp> m_apps;
    int m_version = 0;
    bool m_loaded = false;
    std::shared_ptr<Shared> m_loading;
    std::shared_ptr<Shared> m_inFlight;
    std::optional<bool> m_lastResult;
};
