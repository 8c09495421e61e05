// The reminder settings as stored under "lr.reminders" and the times of day in them: the
// settings read back from any JSON, and the next instant of any time text.

#include "fuzz_support.h"
#include "reminders/reminder_settings.h"
#include "reminders/study_reminders.h"
#include "utils/dates.h"

#include <QJsonDocument>
#include <cstring>

namespace {
// The present instant of the run, chosen by the input: anywhere from 1970 to about 2100.
qint64 g_now = 0;
StudyReminders *g_reminders = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    static StudyReminders reminders([]() -> QCoro::Task<Preferences *> { co_return nullptr; }, nullptr,
                                    [] { return QDateTime::fromMSecsSinceEpoch(g_now, QTimeZone::utc()); });
    g_reminders = &reminders;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    quint32 seconds = 0;
    if (size >= sizeof seconds) {
        std::memcpy(&seconds, data, sizeof seconds);
        data += sizeof seconds;
        size -= sizeof seconds;
    }
    g_now = qint64(seconds) * 1000;
    const QByteArray input = fuzz::bytes(data, size);

    // The input as a time text.
    const QDateTime at = g_reminders->nextAt(QString::fromUtf8(input));
    if (!at.isValid()) {
        std::abort();
    }
    for (const QString &piece : QString::fromUtf8(input).split(u':')) {
        (void)timePiece(piece, 7);
    }

    // The input as stored settings: what is read is stored again unchanged, and scheduled.
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    if (doc.isObject()) {
        const ReminderSettings settings = ReminderSettings::fromJson(doc.object());
        const QString stored = settings.toJsonText();
        const QJsonDocument again = QJsonDocument::fromJson(stored.toUtf8());
        if (!again.isObject() || ReminderSettings::fromJson(again.object()) != settings ||
            again.object() != settings.toJson()) {
            std::abort();
        }
        for (const QString &time : {settings.studyAt, settings.practiceAt}) {
            const QDateTime first = g_reminders->nextAt(time);
            if (!first.isValid()) {
                std::abort();
            }
            for (int day = 0; day < StudyReminders::kDays; ++day) {
                (void)first.addSecs(qint64(day) * 86400).toTimeZone(indianTime());
            }
        }
    }
    return 0;
}
