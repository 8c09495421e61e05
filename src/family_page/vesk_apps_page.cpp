/*
 * Gathers what the family page shows: the profile fields, update rows and sibling tiles.
 * `loadTask` fills the profile and installed list and then starts `checkTask`, which fetches the
 * offers; the getters build their lists afresh from those members, and `changed` tells the view to
 * read them again. Every task may outlive the model, so each one holds a QPointer and checks it
 * after waiting, before touching members.
 */
#include "vesk_apps_page.h"

#include "api/models.h"
#include "family/vesk_link.h"
#include "family/vesk_link_text.h"
#include "family/vesk_registry.h"
#include "store/learning.h"
#include "updates/vesk_updater.h"
#include "updates/vesk_updates.h"
#include "vesk_family.h"

#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
const QString kSelfId = u"learning"_s;

// `app` supplies just the emoji and may be empty. An absent offer makes the row "up to date" and
// switches `canRun` off whatever the caller passed.
QVariantMap updateRow(const std::optional<VeskApp> &app, const QString &title,
                      const std::optional<VeskUpdate> &offer, bool canRun) {
    return {
        {u"emoji"_s, app ? app->emoji : QString()},
        {u"title"_s, title},
        {u"subtitle"_s,
         offer ? QString(rt(u"Released"_s) + u' ' + veskBuildDate(offer->build)) : rt(u"Up to date"_s)},
        {u"upToDate"_s, !offer.has_value()},
        {u"canRun"_s, offer.has_value() && canRun},
        {u"offer"_s, offer ? QVariant::fromValue(*offer) : QVariant()},
    };
}

} // namespace

VeskProfile veskLearnerProfile(const Learning &learning) {
    VeskProfile own;
    if (const std::optional<QJsonObject> &customer = learning.customer()) {
        // The service may call the mobile number "phone".
        const QList<std::pair<QString, QString>> sources{
            {u"name"_s, u"name"_s}, {u"mobile"_s, u"mobile"_s}, {u"mobile"_s, u"phone"_s}};
        // Order decides: "mobile" comes before "phone", and the first value that is not null wins.
        // With "mobile": null and "phone": "98", the field becomes "98".
        for (const auto &[field, key] : sources) {
            const QJsonValue value = customer->value(key);
            if (!own.contains(field) && !value.isNull() && !value.isUndefined()) {
                // The loop variable `field` does not hide `field::text`: a name before `::` is
                // looked up among namespaces and types only.
                own.insert(field, field::text(value));
            }
        }
    }
    return own;
}

// Delegates first, so the foreground hook exists however the family arrives, here or later through
// `setFamily`.
VeskAppsPageModel::VeskAppsPageModel(VeskFamily *family, QObject *parent) : VeskAppsPageModel(parent) {
    setFamily(family);
}

// Takes effect once: null is ignored, and so is a second family while the first is still set,
// which keeps the registry connection single.
void VeskAppsPageModel::setFamily(VeskFamily *family) {
    if (m_family || !family) {
        return;
    }
    m_family = family;
    m_systemManaged = !family->updates()->canUpdateItself();
    // A new family list changes the tiles and the rows' emoji and names.
    QObject::connect(family->registry(), &VeskRegistry::changed, this, &VeskAppsPageModel::changed);
    Q_EMIT changed();
}

VeskAppsPageModel::VeskAppsPageModel(QObject *parent) : QObject(parent) {
    // Back in the foreground after a while away: the offers may have changed meanwhile.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Written as `QObject::connect` because the model's own `connect()` hides it. Passing
        // `this` as context ends the connection with the model.
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive && loaded()) {
                                 checkUpdates();
                             }
                         });
    }
}

QVariantMap VeskAppsPageModel::profileMap() const {
    QVariantMap map;
    for (auto it = m_profile.cbegin(); it != m_profile.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

// Walks the fixed field list rather than the map, so the chips keep a stable order and the file's
// stamps do not appear.
QVariantList VeskAppsPageModel::chips() const {
    QVariantList out;
    for (const QString &key : veskProfileFields()) {
        const QString value = m_profile.value(key);
        // A value of spaces still shows: the learner sees what would be shared.
        if (!value.isEmpty()) {
            out << QVariantMap{{u"key"_s, key}, {u"text"_s, QString(veskFieldName(key) + u": "_s + value)}};
        }
    }
    return out;
}

// Uses the same emptiness test as `chips`, so sharing is offered exactly when at least one chip
// shows and no share is running.
bool VeskAppsPageModel::canConnect() const {
    if (m_connecting) {
        return false;
    }
    for (const QString &key : veskProfileFields()) {
        if (!m_profile.value(key).isEmpty()) {
            return true;
        }
    }
    return false;
}

// Entry 0 is this app's own and may be empty; later entries always hold an offer. `updateRows` and
// `update` both index this list, so their row numbers agree. With no own offer and others A
// (waiting) and B (`install` set), it is [none, A], and row 1 is A.
QList<std::optional<VeskUpdate>> VeskAppsPageModel::rowOffers() const {
    QList<std::optional<VeskUpdate>> offers{m_selfUpdate};
    for (const VeskUpdate &offer : m_otherUpdates) {
        if (!offer.install) {
            offers << offer;
        }
    }
    return offers;
}

QVariantList VeskAppsPageModel::updateRows() const {
    QVariantList rows;
    const QList<std::optional<VeskUpdate>> offers = rowOffers();
    // The package manager updates a system-installed copy: no button of our own for it.
    rows << updateRow(m_family ? m_family->registry()->appById(kSelfId) : std::nullopt, rt(u"This app"_s),
                      offers.first(), !m_systemManaged);
    // Dereferenced without a check because only entry 0 can be empty.
    for (qsizetype i = 1; i < offers.size(); ++i) {
        rows << updateRow(offers[i]->app, offers[i]->app.name, offers[i], true);
    }
    return rows;
}

// Returns null for a row out of range, a row without an offer, or a model without a family; a
// caller must expect that.
Pending *VeskAppsPageModel::update(int row, QObject *view) {
    const QList<std::optional<VeskUpdate>> offers = rowOffers();
    if (row < 0 || row >= offers.size() || !offers[row] || !m_family) {
        return nullptr;
    }
    return m_family->updates()->runLater(view, *offers[row]);
}

// False during a check even if the last one found nothing, so the page does not claim a result it
// is still fetching.
bool VeskAppsPageModel::allUpToDate() const {
    if (m_checking || m_selfUpdate) {
        return false;
    }
    return std::none_of(m_otherUpdates.cbegin(), m_otherUpdates.cend(),
                        [](const VeskUpdate &offer) { return !offer.install; });
}

QVariantList VeskAppsPageModel::siblings() const {
    QVariantList out;
    if (!m_family) {
        return out;
    }
    for (const VeskApp &app : m_family->registry()->apps()) {
        if (app.id != kSelfId) {
            out << QVariantMap{{u"id"_s, app.id},
                               {u"emoji"_s, app.emoji},
                               {u"name"_s, app.name},
                               {u"about"_s, veskAbout(app)}};
        }
    }
    return out;
}

void VeskAppsPageModel::setSystemManaged(bool managed) {
    if (managed != m_systemManaged) {
        m_systemManaged = managed;
        Q_EMIT changed();
    }
}

// This and the next three calls start a task and drop its handle; the QCoro coroutine runs on by
// itself.
void VeskAppsPageModel::load() {
    loadTask();
}
void VeskAppsPageModel::checkUpdates() {
    checkTask();
}
void VeskAppsPageModel::connect() {
    connectTask();
}
void VeskAppsPageModel::openApp(const QString &id) {
    openTask(id);
}

QCoro::Task<> VeskAppsPageModel::loadTask() {
    QPointer<VeskAppsPageModel> self(this);
    if (!m_family) {
        co_return;
    }
    QStringList installed = co_await installedVeskApps(m_family->registry());
    VeskProfile profile = co_await loadVeskProfile();
    if (!self || !m_family) {
        co_return;
    }
    // The learner's own values win over the file's, but blank ones do not: a file mobile of "98"
    // survives an own value of spaces.
    const VeskProfile own = m_family->ownProfile();
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        if (!it.value().trimmed().isEmpty()) {
            profile.insert(it.key(), it.value());
        }
    }
    // Members change only after both waits, so one `changed` covers the two of them.
    m_installed = std::move(installed);
    m_profile = std::move(profile);
    Q_EMIT changed();
    // Not awaited: the profile and tiles are shown before the slower check ends.
    checkTask();
}

QCoro::Task<> VeskAppsPageModel::checkTask() {
    // One check at a time: a second would only repeat the first's fetch.
    if (m_checking || !m_family || !m_family->updates()->updater()) {
        co_return;
    }
    QPointer<VeskAppsPageModel> self(this);
    const QPointer<VeskUpdates> updates(m_family->updates());
    const QPointer<VeskUpdater> updater(updates->updater());
    // Set before the first wait, so a call that arrives during the check is turned away by the
    // test above.
    m_checking = true;
    Q_EMIT changed();
    const std::optional<VeskUpdate> own = co_await updater->selfUpdate(true);
    QList<VeskUpdate> others;
    // The updater can go during the first wait, so it is tested again before its second use.
    if (updater) {
        others = co_await updater->otherUpdates();
    }
    QStringList installed;
    if (self && m_family) {
        installed = co_await installedVeskApps(m_family->registry());
    }
    if (!self || !updates) {
        co_return;
    }
    const auto waiting =
        std::count_if(others.cbegin(), others.cend(), [](const VeskUpdate &o) { return !o.install; });
    // Counts the rows that carry an offer: three others, one of them with `install` set, plus an
    // own update make 3.
    updates->setCount(int(waiting) + (own ? 1 : 0));
    m_selfUpdate = own;
    m_otherUpdates = others;
    m_installed = std::move(installed);
    m_checking = false;
    Q_EMIT changed();
}

QCoro::Task<> VeskAppsPageModel::connectTask() {
    if (m_connecting) {
        co_return;
    }
    QPointer<VeskAppsPageModel> self(this);
    m_connecting = true;
    Q_EMIT changed();
    // Counts the listed apps, installed or not, less this one: the 16 built-in rows give 15.
    const int siblings = m_family ? int(m_family->registry()->apps().size()) - 1 : 0;
    const int others = co_await shareVeskProfile(m_profile, siblings);
    if (!self) {
        co_return;
    }
    m_connecting = false;
    Q_EMIT changed();
    Q_EMIT snack(others > 0 ? rt(u"Connected — your other VESK apps now have these details."_s)
                            : rt(u"No other VESK app to connect yet."_s));
}

// `id` is taken by value because the coroutine outlives the call that passed it. An id not in the
// list leaves `opened` false and ends in the same message as a failed launch.
QCoro::Task<> VeskAppsPageModel::openTask(QString id) {
    QPointer<VeskAppsPageModel> self(this);
    const std::optional<VeskApp> app = m_family ? m_family->registry()->appById(id) : std::nullopt;
    bool opened = false;
    if (app) {
        QCoro::Task<bool> opening =
            openVeskApp(m_family->launcher(), m_family->registry()->webUrl(*app), u"home"_s);
        opened = co_await std::move(opening);
    }
    if (self && !opened) {
        Q_EMIT snack(rt(u"Could not open it."_s));
    }
}
