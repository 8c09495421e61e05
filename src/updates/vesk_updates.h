#pragma once

// The family update for QML: the badge count, the offers, the run with its progress, and
// the news that a download waits to be installed.

#include "store/pending.h"
#include "vesk_update.h"

#include <QCoroTask>
#include <QObject>
#include <optional>
#include <qqmlintegration.h>

class QJSEngine;
class QQmlEngine;
class SnackChannel;
class VeskUpdater;

class VeskUpdates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The number of updates available: the family apps button's badge.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool canUpdateItself READ canUpdateItself CONSTANT)
    // The running update's fraction received; -1 while unknown or when none runs.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ running NOTIFY progressChanged)
    // A download waits for the app's exit: the button's badge and tooltip say so.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The family apps page's line about it, until the learner closes it for the run.
    Q_PROPERTY(bool readyNotice READ readyNotice NOTIFY readyChanged)
public:
    // `snacks`: where the update's notices go; none shown without one.
    explicit VeskUpdates(VeskUpdater *updater, SnackChannel *snacks = nullptr, QObject *parent = nullptr);

    // The one given to the engine (AppState gives the family's); an engine given none gets one
    // of its own that offers nothing.
    static VeskUpdates *create(QQmlEngine *qml, QJSEngine *);

    VeskUpdater *updater() const { return m_updater; }
    int count() const { return m_count; }
    void setCount(int count);
    bool canUpdateItself() const;
    double progress() const { return m_progress; }
    bool running() const { return m_running; }
    bool ready() const { return m_ready.has_value(); }
    bool readyNotice() const { return m_ready.has_value() && !m_noticeClosed; }

    // The start-up check, once a run, with `view` as its snack bar host: an install left
    // waiting, else the offer downloaded in the background and installed when the app closes;
    // `ready` then says so, so that the family apps page can offer "Restart now". Nothing is
    // shown once `view` has gone.
    Q_INVOKABLE void checkForUpdates(QObject *view);
    QCoro::Task<> checkTask(QObject *view);
    // This app's offer (a VeskUpdate, or null), the registry fetched anew when `force`.
    Q_INVOKABLE Pending *selfUpdateLater(bool force);
    // The sibling apps' offers (a list of VeskUpdate).
    Q_INVOKABLE Pending *otherUpdatesLater();
    // The offer run at once; the value is false when its download failed.
    Q_INVOKABLE Pending *runLater(QObject *view, const VeskUpdate &offer);
    // Installs the download waiting for the app's exit now, and restarts; "Could not open the
    // installer." over `view` when the install did not start. Open work is the caller's to save.
    Q_INVOKABLE void restartNow(QObject *view = nullptr);
    // The learner closed the page's line: it stays closed for the run.
    Q_INVOKABLE void closeReadyNotice();
    Q_INVOKABLE QString buildDate(qint64 build) const { return veskBuildDate(build); }

    void announceReady(const VeskUpdate &offer);

Q_SIGNALS:
    void countChanged();
    void progressChanged();
    void readyChanged();

private:
    void setProgress(bool running, double progress);

    VeskUpdater *m_updater;
    SnackChannel *m_snacks;
    int m_count = 0;
    bool m_checked = false;
    double m_progress = -1;
    bool m_running = false;
    std::optional<VeskUpdate> m_ready;
    bool m_noticeClosed = false;
};
