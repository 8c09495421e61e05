/*
 * Keeps the reminder settings as JSON and turns them into single notifications for the coming
 * days. Saving stores and then applies; renewing loads and applies only if a reminder is on.
 * Applying waits for the apply before it, gets the notifications ready, cancels the old ones and
 * schedules the new. One static State holds the notification object, its readiness, the
 * replaceable preference and clock sources and the last apply's turn, so every caller shares them.
 * The ...Later methods wrap the coroutines in Pending objects for QML.
 */
#include "reminders.h"

#include "dates.h"
#include "platform/local_notifications.h"
#include "store/pending.h"
#include "store/preferences.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kKey = u"lr.reminders"_s;

// One _apply's turn: the next one waits for `ended`.
class ApplyTurn : public QObject {
    Q_OBJECT
public:
    // Lets a later apply see that this turn has already ended; waiting for a signal emitted
    // earlier would never finish.
    bool over = false;
    void end() {
        over = true;
        Q_EMIT ended();
    }
Q_SIGNALS:
    void ended();
};

struct State {
    std::unique_ptr<LocalNotifications> own; // the desktop's, made on first use
    LocalNotifications *p = nullptr;         // the one in use
    bool ready = false;
    std::function<QCoro::Task<Preferences *>()> prefs = [] { return Preferences::shared(); };
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The last _apply started: the next one waits until it has ended, so that a save made
    // while the start's renewal runs cannot interleave its cancels and schedules with it.
    QPointer<ApplyTurn> lastApply;
};

State &state() {
    static State s;
    return s;
}

QCoro::Task<Preferences *> preferences() {
    // Named: a lambda's result inside co_await miscompiles with this compiler.
    auto source = state().prefs;
    co_return co_await source();
}
} // namespace

QCoro::Task<ReminderSettings> StudyReminders::load() {
    std::optional<QString> stored;
    try {
        Preferences *prefs = co_await preferences();
        if (prefs) {
            stored = co_await prefs->getString(kKey);
        }
    } catch (const std::exception &) {
        stored.reset();
    }
    if (!stored) {
        co_return ReminderSettings{};
    }
    const QJsonDocument json = QJsonDocument::fromJson(stored->toUtf8());
    // Text that is not valid JSON gives a document without an object, and so the defaults.
    co_return json.isObject() ? ReminderSettings::fromJson(json.object()) : ReminderSettings{};
}

QCoro::Task<> StudyReminders::save(ReminderSettings settings, ReminderTexts texts) {
    try {
        Preferences *prefs = co_await preferences();
        if (prefs) {
            const QString json = settings.toJsonText();
            co_await prefs->setString(kKey, json);
        }
    } catch (const std::exception &) {
        // The reminders still apply for this run; the next start reads what was stored before.
    }
    co_await _apply(std::move(settings), std::move(texts));
}

QCoro::Task<> StudyReminders::renew(ReminderTexts texts) {
    ReminderSettings settings = co_await load();
    // With both off nothing is cancelled here either; it is save that clears the old
    // notifications, as it applies in every case.
    if (settings.anyOn()) {
        co_await _apply(std::move(settings), std::move(texts));
    }
}

QCoro::Task<bool> StudyReminders::requestPermission() {
    co_return co_await _init();
}

QCoro::Task<bool> StudyReminders::_init() {
    State &s = state();
    if (s.ready) {
        co_return true;
    }
    // Without the zone in the database there are no reminders, although indianTime would still
    // give the fixed offset.
    if (!indianTimeKnown()) {
        co_return false;
    }
    // An object made here counts as ready if it is not null; one already in place must pass
    // init(). After a failure `ready` stays false, so the next call tries again.
    if (!s.p) {
        s.own = co_await LocalNotifications::forThisDesktop();
        s.p = s.own.get();
        if (!s.p) {
            co_return false;
        }
    } else {
        const bool ready = co_await s.p->init();
        if (!ready) {
            co_return false;
        }
    }
    s.ready = true;
    co_return true;
}

QCoro::Task<> StudyReminders::_apply(ReminderSettings settings, ReminderTexts texts) {
    State &s = state();
    const QPointer<ApplyTurn> before = s.lastApply;
    // Ended and deleted however this coroutine leaves, so the next never waits forever.
    const std::unique_ptr<ApplyTurn, void (*)(ApplyTurn *)> mine(new ApplyTurn, [](ApplyTurn *turn) {
        turn->end();
        turn->deleteLater();
    });
    // Registered before the first wait, so that the next apply queues behind this one. `before`
    // had to be read first, or this turn would wait for itself.
    s.lastApply = mine.get();
    // `before` is null once the earlier turn has been deleted; `over` covers the time between its
    // end and its deletion.
    if (before && !before->over) {
        co_await qCoro(before.data(), &ApplyTurn::ended);
    }
    const bool ready = co_await _init();
    if (!ready) {
        co_return;
    }
    LocalNotifications *notifications = s.p;
    struct Reminder {
        QString at, title, body;
    };
    QList<Reminder> reminders;
    if (settings.study) {
        reminders.append({settings.studyAt, texts.studyTitle, texts.studyBody});
    }
    if (settings.practice) {
        reminders.append({settings.practiceAt, texts.practiceTitle, texts.practiceBody});
    }
    try {
        // Comes first so that a reminder now switched off leaves nothing behind; with an empty
        // list this is all that happens.
        co_await notifications->cancelAll();
        for (qsizetype i = 0; i < reminders.size(); ++i) {
            const QDateTime first = nextAt(reminders[i].at);
            for (int day = 0; day < kDays; ++day) {
                // Ids follow the position in the list: with both on, study has 8000 to 8013 and
                // practice 8100 to 8113; practice alone takes 8000 to 8013. Steps of 86400 seconds
                // keep the clock time, as the zone has no daylight saving.
                ScheduledNotification one{kFirstId + 100 * int(i) + day, reminders[i].title,
                                          reminders[i].body,
                                          first.addSecs(qint64(day) * 86400).toTimeZone(indianTime())};
                co_await notifications->schedule(std::move(one));
            }
        }
    } catch (const std::exception &) {
        // What was scheduled before the failure stays; the learner is not told.
    }
    // A separate block, so the flush still runs when scheduling stopped part way.
    try {
        co_await notifications->flush();
    } catch (const std::exception &) {
    }
}

QDateTime StudyReminders::nextAt(const QString &time) {
    const QStringList pieces = time.split(u':');
    const int hour = timePiece(pieces.value(0), 7);
    const int minute = pieces.size() >= 2 ? timePiece(pieces.value(1), 0) : 0;
    const QDateTime now = state().clock().toTimeZone(indianTime());
    // Counted from midnight, so hours and minutes beyond their range roll over as a clock would.
    const QDateTime at =
        QDateTime(now.date(), QTime(0, 0), indianTime()).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
    // At 20:00 Indian time, "21:15" is 76500 seconds after midnight and falls today, while "19:00"
    // and "20:00" itself go to tomorrow.
    return at > now ? at : at.addSecs(86400);
}

void StudyReminders::setNotifications(LocalNotifications *notifications) {
    State &s = state();
    // Null may leave `p` null when the desktop's object was not made yet; _init then makes it.
    s.p = notifications ? notifications : s.own.get();
    s.ready = false;
}

void StudyReminders::setPreferences(std::function<QCoro::Task<Preferences *>()> source) {
    state().prefs = source ? std::move(source) : [] { return Preferences::shared(); };
}

void StudyReminders::setClock(std::function<QDateTime()> clock) {
    state().clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); };
}

// Keeps the notification object and the sources, so the next _init calls init() on the object in
// use.
void StudyReminders::resetForTests() {
    state().ready = false;
}

Pending *StudyReminders::loadLater() {
    return Pending::start([]() -> QCoro::Task<QVariant> {
        const ReminderSettings settings = co_await load();
        co_return QVariant::fromValue(settings);
    }());
}

Pending *StudyReminders::saveLater(const ReminderSettings &settings) {
    // The texts are taken at the call, so a language change during the save does not mix into
    // them.
    return Pending::start([](ReminderSettings chosen, ReminderTexts texts) -> QCoro::Task<QVariant> {
        co_await save(std::move(chosen), std::move(texts));
        // True says only that the save has ended, since save swallows storing and scheduling
        // errors.
        co_return QVariant(true);
    }(settings, ReminderTexts::current()));
}

Pending *StudyReminders::requestPermissionLater() {
    return Pending::start([]() -> QCoro::Task<QVariant> {
        const bool ready = co_await requestPermission();
        co_return QVariant(ready);
    }());
}

#include "reminders.moc"
