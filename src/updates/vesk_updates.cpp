/*
 * Runs the start-up update check and the updates asked for from QML as coroutines, and turns their
 * results into the properties and signals that QML binds to. The check goes in a fixed order: an
 * install left pending, this app's offer, the siblings' offers, the count, then the download, its
 * record and the install on exit. It ends in the ready state, without which a restart does
 * nothing. Weak pointers are tested after a wait before the object, the updater or the view is
 * used again.
 */
#include "vesk_updates.h"

#include "family/vesk_link_text.h"
#include "qml_parts.h"
#include "store/preferences.h"
#include "utils/snack_channel.h"
#include "vesk_updater.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

VeskUpdates::VeskUpdates(VeskUpdater *updater, SnackChannel *snacks, QObject *parent)
    : QObject(parent), m_updater(updater), m_snacks(snacks) {}

// A fallback object is a child of the engine, which deletes it. Its null updater is what the other
// methods test for.
VeskUpdates *VeskUpdates::create(QQmlEngine *qml, QJSEngine *) {
    if (VeskUpdates *given = QmlParts::find<VeskUpdates>(qml)) {
        return given;
    }
    // Interfaces shown without the family link (single views) get one that offers nothing.
    return new VeskUpdates(nullptr, nullptr, qml);
}

void VeskUpdates::setCount(int count) {
    if (m_count != count) {
        m_count = count;
        Q_EMIT countChanged();
    }
}

bool VeskUpdates::canUpdateItself() const {
    return m_updater && m_updater->canUpdateItself();
}

void VeskUpdates::checkForUpdates(QObject *view) {
    checkTask(view);
}

QCoro::Task<> VeskUpdates::checkTask(QObject *view) {
    if (m_checked || !m_updater) {
        co_return;
    }
    // Set before the first wait, so a second call made meanwhile returns at once. A failed check
    // does not reset it, so this object does not try again.
    m_checked = true;
    // Either may go while the check waits; nothing is touched once one has.
    const QPointer<VeskUpdates> self(this);
    const QPointer<VeskUpdater> updater(m_updater);
    const QPointer<QObject> shown(view);
    // The view is left out here, because the count is still worth setting after the view has gone.
    const auto gone = [&] { return !self || !updater; };
    try {
        QCoro::Task<Preferences *> opening = updater->settings().prefs();
        Preferences *prefs = co_await std::move(opening);
        if (!shown || gone()) {
            co_return;
        }
        // A pending install ends the check here: no offers are fetched and the count stays as it
        // was.
        const bool pending = co_await updater->resumePendingInstall(shown, prefs);
        if (pending || gone()) {
            co_return;
        }
        const std::optional<VeskUpdate> own = co_await updater->selfUpdate(false);
        if (gone()) {
            co_return;
        }
        const QList<VeskUpdate> others = co_await updater->otherUpdates();
        if (gone()) {
            co_return;
        }
        // Offers with `install` set are left out. With three sibling offers, one of them so
        // marked, and an offer for this app, the count is 2 + 1 = 3.
        const int count = static_cast<int>(
            std::count_if(others.cbegin(), others.cend(), [](const VeskUpdate &u) { return !u.install; }));
        setCount(count + (own ? 1 : 0));
        if (!own || !shown || !updater->canUpdateItself()) {
            co_return;
        }
        // An empty callback: the background download leaves `running` and `progress` alone.
        const std::function<void(double)> noProgress;
        const std::optional<QString> archive = co_await updater->download(*own, noProgress);
        if (!archive || gone()) {
            co_return;
        }
        // If this throws, the handler below ends the check, and neither the exit install nor the
        // notice follows.
        co_await updater->recordReady(*own, prefs);
        if (gone()) {
            co_return;
        }
        updater->installOnExit(*own);
        // Without the view the install on exit stands, but `m_ready` stays empty and restartNow
        // does nothing.
        if (shown) {
            announceReady(*own);
        }
    } catch (...) {
        // The check is silent: a failure leaves the app as it is.
    }
}

Pending *VeskUpdates::selfUpdateLater(bool force) {
    // The values are parameters, not captures: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda at the first wait.
    return Pending::start([](QPointer<VeskUpdates> self, bool fresh) -> QCoro::Task<QVariant> {
        if (!self || !self->m_updater) {
            co_return QVariant();
        }
        QCoro::Task<std::optional<VeskUpdate>> asking = self->m_updater->selfUpdate(fresh);
        const std::optional<VeskUpdate> offer = co_await std::move(asking);
        co_return offer ? QVariant::fromValue(*offer) : QVariant();
    }(this, force));
}

Pending *VeskUpdates::otherUpdatesLater() {
    return Pending::start([](QPointer<VeskUpdates> self) -> QCoro::Task<QVariant> {
        QVariantList list;
        if (!self || !self->m_updater) {
            co_return list;
        }
        QCoro::Task<QList<VeskUpdate>> asking = self->m_updater->otherUpdates();
        const QList<VeskUpdate> offers = co_await std::move(asking);
        for (const VeskUpdate &offer : offers) {
            list.append(QVariant::fromValue(offer));
        }
        co_return list;
    }(this));
}

Pending *VeskUpdates::runLater(QObject *view, const VeskUpdate &offer) {
    setProgress(true, -1);
    return Pending::start(
        [](QPointer<VeskUpdates> self, QPointer<QObject> host, VeskUpdate chosen) -> QCoro::Task<QVariant> {
            if (!self || !self->m_updater) {
                co_return false;
            }
            // Reports may arrive after this object has gone, hence the weak pointer in the
            // callback.
            const std::function<void(double)> progress = [self](double fraction) {
                if (self) {
                    self->setProgress(true, fraction);
                }
            };
            QCoro::Task<bool> running = self->m_updater->run(host, std::move(chosen), progress);
            const bool done = co_await std::move(running);
            if (self) {
                self->setProgress(false, -1);
            }
            co_return done;
        }(this, view, offer));
}

void VeskUpdates::restartNow(QObject *view) {
    if (!m_ready || !m_updater) {
        return;
    }
    // The coroutine gets its own copy of the offer and does not use this object after the wait.
    [](VeskUpdater *updater, QPointer<SnackChannel> snacks, VeskUpdate offer,
       QPointer<QObject> shown) -> QCoro::Task<> {
        QCoro::Task<bool> installing = updater->install(std::move(offer), true);
        const bool started = co_await std::move(installing);
        if (!started && shown && snacks) {
            Q_EMIT snacks->snack(shown, rt(u"Could not open the installer."_s));
        }
    }(m_updater, m_snacks, *m_ready, view);
}

void VeskUpdates::closeReadyNotice() {
    if (!m_noticeClosed) {
        m_noticeClosed = true;
        Q_EMIT readyChanged();
    }
}

// A notice closed earlier stays closed: `ready` turns true while `readyNotice` remains false.
void VeskUpdates::announceReady(const VeskUpdate &offer) {
    m_ready = offer;
    Q_EMIT readyChanged();
}

// Both values are stored before the one signal they share, so QML reads a matching pair.
void VeskUpdates::setProgress(bool running, double progress) {
    m_running = running;
    m_progress = progress;
    Q_EMIT progressChanged();
}
