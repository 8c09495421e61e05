/*
 * Keeps the reminder settings as JSON text in the preferences and turns them into dated single
 * notifications. save() and renew() both lead to apply(), which waits for the apply before it,
 * makes the notifications ready, cancels the old ones, schedules new ones and flushes. Errors in
 * reading, storing and scheduling are logged and do not reach the caller. The ...Later methods
 * wrap the coroutines in a Pending for QML.
 */
#include "study_reminders.h"

#include "logging.h"
#include "platform/local_notifications.h"
#include "qml_parts.h"
#include "store/pending.h"
#include "store/preferences.h"
#include "utils/dates.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kKey = u"lr.reminders"_s;

// One apply's turn: the next one waits for `ended`.
class ApplyTurn : public QObject {
    Q_OBJECT
public:
    // Checked before waiting on ended(): a signal sent before anyone listens is lost, and the
    // waiter would hang.
    bool over = false;
    void end() {
        over = true;
        Q_EMIT ended();
    }
Q_SIGNALS:
    void ended();
};

} // namespace

StudyReminders::StudyReminders(PrefsSource prefs, LocalNotifications *notifications, Clock clock,
                               QObject *parent)
    : QObject(parent), m_prefs(std::move(prefs)), m_clock(std::move(clock)), m_notifications(notifications) {
    // Calling an empty std::function throws, and nextAt() calls the clock without a check.
    if (!m_clock) {
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    }
}

// Defined here because the header only declares LocalNotifications, and destroying m_own needs the
// full type.
StudyReminders::~StudyReminders() = default;

StudyReminders *StudyReminders::create(QQmlEngine *qml, QJSEngine *) {
    return QmlParts::take<StudyReminders>(qml);
}

QCoro::Task<Preferences *> StudyReminders::preferences() {
    // Named: a lambda's result inside co_await miscompiles with this compiler.
    auto source = m_prefs;
    co_return co_await source();
}

QCoro::Task<ReminderSettings> StudyReminders::load() {
    std::optional<QString> stored;
    try {
        Preferences *prefs = co_await preferences();
        if (prefs) {
            stored = co_await prefs->getString(kKey);
        }
    } catch (const std::exception &e) {
        qCWarning(vuReminders) << "reminder settings unreadable, using the defaults:" << e.what();
        stored.reset();
    }
    if (!stored) {
        co_return ReminderSettings{};
    }
    const QJsonDocument json = QJsonDocument::fromJson(stored->toUtf8());
    // Text that does not parse, or parses to something other than an object, gives the defaults
    // too.
    co_return json.isObject() ? ReminderSettings::fromJson(json.object()) : ReminderSettings{};
}

QCoro::Task<> StudyReminders::save(ReminderSettings settings, ReminderTexts texts) {
    try {
        Preferences *prefs = co_await preferences();
        if (prefs) {
            const QString json = settings.toJsonText();
            co_await prefs->setString(kKey, json);
        }
    } catch (const std::exception &e) {
        // The reminders still apply for this run; the next start reads what was stored before.
        qCWarning(vuReminders) << "reminder settings not stored:" << e.what();
    }
    co_await apply(std::move(settings), std::move(texts));
}

// With both reminders off it returns without cancelling anything. Switching them off goes through
// save(), whose apply() does the cancelling.
QCoro::Task<> StudyReminders::renew(ReminderTexts texts) {
    ReminderSettings settings = co_await load();
    if (settings.anyOn()) {
        co_await apply(std::move(settings), std::move(texts));
    }
}

QCoro::Task<bool> StudyReminders::requestPermission() {
    co_return co_await ready();
}

// Only success is remembered, in m_ready; after a failure the next call tries again. An object
// given by the caller goes through init() here, while one from forThisDesktop() is used as it
// comes.
QCoro::Task<bool> StudyReminders::ready() {
    if (m_ready) {
        co_return true;
    }
    if (!indianTimeKnown()) {
        co_return false;
    }
    if (!m_notifications) {
        m_own = co_await LocalNotifications::forThisDesktop();
        m_notifications = m_own.get();
        if (!m_notifications) {
            co_return false;
        }
    } else {
        const bool ready = co_await m_notifications->init();
        if (!ready) {
            co_return false;
        }
    }
    m_ready = true;
    co_return true;
}

QCoro::Task<> StudyReminders::apply(ReminderSettings settings, ReminderTexts texts) {
    // The previous turn is read, and this one put in its place, before the first co_await, so
    // calls queue in the order they were made. If A is running when B and C arrive, B waits for A
    // and C waits for B. The QPointer turns null once the earlier turn is deleted.
    const QPointer<ApplyTurn> before = qobject_cast<ApplyTurn *>(m_lastApply.data());
    // Ended and deleted however this coroutine leaves, so the next never waits forever.
    const std::unique_ptr<ApplyTurn, void (*)(ApplyTurn *)> mine(new ApplyTurn, [](ApplyTurn *turn) {
        turn->end();
        turn->deleteLater();
    });
    m_lastApply = mine.get();
    if (before && !before->over) {
        co_await qCoro(before.data(), &ApplyTurn::ended);
    }
    const bool isReady = co_await ready();
    if (!isReady) {
        co_return;
    }
    LocalNotifications *notifications = m_notifications;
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
        co_await notifications->cancelAll();
        for (qsizetype i = 0; i < reminders.size(); ++i) {
            // The first instant is worked out once and the other days count from it, so the series
            // stays even if the clock passes the reminder's time during the loop.
            const QDateTime first = nextAt(reminders[i].at);
            for (int day = 0; day < kDays; ++day) {
                // The index is the place in the list, not the kind of reminder. With both on,
                // study gets 8000 to 8013 and practice 8100 to 8113; with practice alone, it gets
                // 8000 to 8013. The step of 100 keeps the ranges apart as long as kDays is at most
                // 100. Adding 86400 seconds keeps the wall-clock time because India has no
                // daylight saving.
                ScheduledNotification one{kFirstId + 100 * int(i) + day, reminders[i].title,
                                          reminders[i].body,
                                          first.addSecs(qint64(day) * 86400).toTimeZone(indianTime())};
                co_await notifications->schedule(std::move(one));
            }
        }
    } catch (const std::exception &e) {
        // What was scheduled before the failure stays; the learner is not told.
        qCWarning(vuReminders) << "scheduling stopped:" << e.what();
    }
    try {
        // Runs even after the loop above failed, so that the notifications already scheduled still
        // take effect.
        co_await notifications->flush();
    } catch (const std::exception &e) {
        qCWarning(vuReminders) << "scheduled reminders not handed over:" << e.what();
    }
}

QDateTime StudyReminders::nextAt(const QString &time) const {
    const QStringList pieces = time.split(u':');
    // A missing or unreadable hour counts as 7 and a minute as 0, so "x:30" means 07:30 and "9"
    // means 09:00.
    const int hour = timePiece(pieces.value(0), 7);
    const int minute = pieces.size() >= 2 ? timePiece(pieces.value(1), 0) : 0;
    // Converted first because the Indian date can differ from the clock's: at 20:00 UTC it is
    // already 01:30 the next day.
    const QDateTime now = m_clock().toTimeZone(indianTime());
    // Counted from midnight, so hours and minutes beyond their range roll over as a clock would.
    const QDateTime at =
        QDateTime(now.date(), QTime(0, 0), indianTime()).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
    // A time equal to now counts as past and moves to tomorrow. "25:70" is 94200 seconds after
    // midnight, so it lands at 02:10 tomorrow and needs no extra day.
    return at > now ? at : at.addSecs(86400);
}

Pending *StudyReminders::loadLater() {
    return Pending::start([this]() -> QCoro::Task<QVariant> {
        const ReminderSettings settings = co_await load();
        co_return QVariant::fromValue(settings);
    }());
}

Pending *StudyReminders::saveLater(const ReminderSettings &settings) {
    // Settings and texts are parameters because a coroutine keeps its own copies of those.
    // Captures live in the temporary lambda, which is gone after this statement, so the captured
    // this may only be used before the coroutine first suspends.
    return Pending::start([this](ReminderSettings chosen, ReminderTexts texts) -> QCoro::Task<QVariant> {
        co_await save(std::move(chosen), std::move(texts));
        // Means that saving has ended, not that it worked: failures to store or schedule are only
        // logged.
        co_return QVariant(true);
    }(settings, ReminderTexts::current()));
}

Pending *StudyReminders::requestPermissionLater() {
    return Pending::start([this]() -> QCoro::Task<QVariant> {
        const bool ready = co_await requestPermission();
        co_return QVariant(ready);
    }());
}

#include "study_reminders.moc"
