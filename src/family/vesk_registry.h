#pragma once

// The family's list of apps: built into the program, replaced by the last registry the
// service published and the device kept. Nothing here ever throws to its callers.

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <qqmlintegration.h>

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
    Q_PROPERTY(QString webUrl READ webUrl CONSTANT)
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

    // The app's page on the service's site.
    QString webUrl() const;
    QVariantMap aboutTMap() const;

    // Throws when "about_t", "android", "windows" or "linux" is present but not an object.
    static VeskApp fromJson(const QJsonObject &json);

    bool operator==(const VeskApp &other) const = default;
};

// Raised by one each time a registry is applied; views of the family list listen to it.
class VeskRegistryVersion : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    int value() const { return m_value; }
    void raise();

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = 0;
};

VeskRegistryVersion &veskRegistryVersion();

// The service's base URL, the one the service client is built with.
QString veskServiceUrl();
void setVeskServiceUrl(const QString &url);

// A JSON value as text, the way the family's own scripts print it: numbers in decimal, true
// and false, null (or a missing value) as "null", arrays and objects as compact JSON.
QString veskJsonText(const QJsonValue &value);

const QList<VeskApp> &builtInVeskApps();
const QList<VeskApp> &veskApps();
// An empty list is ignored: the family list is never empty.
void setVeskApps(QList<VeskApp> apps);
std::optional<VeskApp> veskAppById(const QString &id);

// Applies the stored copy once per run, then starts the background refreshes.
QCoro::Task<> ensureVeskRegistry();
// True when the service's registry was fetched and applied.
QCoro::Task<bool> refreshVeskRegistry(bool force = false);

// Started, without waiting, once the stored registry has been applied. Does nothing until
// the content refresh is wired in.
extern std::function<void()> veskStartContentRefresh;

// Internal steps, reachable for tests.
QCoro::Task<bool> _fetch();
bool _apply(const QString &text);
// The fetch's whole-exchange limit (20 s) and the largest registry body read.
void _setVeskFetchLimit(std::chrono::milliseconds limit);
inline constexpr qint64 kVeskRegistryMaxBytes = 1024 * 1024;
// Back to the state of a fresh run: built-in list, nothing loaded or fetched.
void _resetVeskRegistry();
