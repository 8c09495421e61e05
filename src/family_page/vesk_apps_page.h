#pragma once

// The family apps page: the learner's profile shared with the sibling apps, the update state
// of this app and its siblings, and a card per sibling that opens it. The page only lays out
// what this class decides. Nothing here throws to its callers.

#include "family/vesk_link.h"
#include "family/vesk_profile.h"
#include "updates/vesk_update.h"
#include "vesk_family.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qqmlintegration.h>

class Learning;

// What the signed-in learner's record holds of the shared fields: name and mobile.
VeskProfile veskLearnerProfile(const Learning &learning);

class VeskAppsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // False until the installed apps and the profile have been read.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QStringList installed READ installed NOTIFY changed)
    Q_PROPERTY(QVariantMap profile READ profileMap NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool hasSelfUpdate READ hasSelfUpdate NOTIFY changed)
    // One per profile field with a value, in the fields' order: {key, text}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY changed)
    // This app first, then each sibling offer not installed yet: {emoji, title, subtitle,
    // upToDate, canRun, offer}.
    Q_PROPERTY(QVariantList updateRows READ updateRows NOTIFY changed)
    // The copy on this device is kept up to date by the system's package manager.
    Q_PROPERTY(bool systemManaged READ systemManaged NOTIFY changed)
    Q_PROPERTY(bool allUpToDate READ allUpToDate NOTIFY changed)
    // Every family app but this one, in the family's order: {id, emoji, name, about}.
    Q_PROPERTY(QVariantList siblings READ siblings NOTIFY changed)
    // What the page works with; set once, before load().
    Q_PROPERTY(VeskFamily *family READ family WRITE setFamily NOTIFY changed)
public:
    explicit VeskAppsPageModel(QObject *parent = nullptr);
    explicit VeskAppsPageModel(VeskFamily *family, QObject *parent = nullptr);

    VeskFamily *family() const { return m_family; }
    void setFamily(VeskFamily *family);

    bool loaded() const { return m_installed.has_value(); }
    QStringList installed() const { return m_installed.value_or(QStringList()); }
    const VeskProfile &profile() const { return m_profile; }
    QVariantMap profileMap() const;
    bool connecting() const { return m_connecting; }
    bool checking() const { return m_checking; }
    bool hasSelfUpdate() const { return m_selfUpdate.has_value(); }
    const std::optional<VeskUpdate> &selfUpdate() const { return m_selfUpdate; }
    const QList<VeskUpdate> &otherUpdates() const { return m_otherUpdates; }
    QVariantList chips() const;
    bool canConnect() const;
    QVariantList updateRows() const;
    bool systemManaged() const { return m_systemManaged; }
    bool allUpToDate() const;
    QVariantList siblings() const;

    // Set by tests: whether this copy may replace its own files.
    void setSystemManaged(bool managed);

    Q_INVOKABLE void load();
    // Does nothing while a check runs.
    Q_INVOKABLE void checkUpdates();
    // Shares the profile; the outcome comes as `snack`.
    Q_INVOKABLE void connect();
    // Runs the offer of update row `row` (as `updateRows` lists them) over `view`; null when
    // the row has none. The offer goes from here whole: QML sees only its properties.
    Q_INVOKABLE Pending *update(int row, QObject *view);
    // Opens a sibling by its family id; "Could not open it." as `snack` when nothing took it.
    Q_INVOKABLE void openApp(const QString &id);

    QCoro::Task<> loadTask();
    QCoro::Task<> checkTask();
    QCoro::Task<> connectTask();
    QCoro::Task<> openTask(QString id);

Q_SIGNALS:
    void changed();
    void snack(const QString &text);

private:
    QList<std::optional<VeskUpdate>> rowOffers() const;

    QPointer<VeskFamily> m_family;
    std::optional<QStringList> m_installed;
    VeskProfile m_profile;
    bool m_connecting = false;
    bool m_checking = false;
    std::optional<VeskUpdate> m_selfUpdate;
    QList<VeskUpdate> m_otherUpdates;
    bool m_systemManaged = false;
};
