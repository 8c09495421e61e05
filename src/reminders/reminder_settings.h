#pragma once

#include <QJsonObject>
#include <QString>
#include <qqmlintegration.h>

// The learner's choice of daily reminders: each on or off, each at a wall-clock time
// ("HH:MM", 24-hour) in Indian Standard Time. The reminder sheet edits a copy in place.
struct ReminderSettings {
    Q_GADGET
    QML_VALUE_TYPE(reminderSettings)
    Q_PROPERTY(bool study MEMBER study)
    Q_PROPERTY(bool practice MEMBER practice)
    Q_PROPERTY(QString studyAt MEMBER studyAt)
    Q_PROPERTY(QString practiceAt MEMBER practiceAt)

public:
    bool study = false;
    bool practice = false;
    QString studyAt = QStringLiteral("19:00");
    QString practiceAt = QStringLiteral("07:00");

    QJsonObject toJson() const;
    // The stored form: toJson's text with the keys in the order above.
    QString toJsonText() const;
    // Only the JSON boolean true switches a reminder on; a missing or null time is the default.
    static ReminderSettings fromJson(const QJsonObject &json);

    bool anyOn() const { return study || practice; }
    bool operator==(const ReminderSettings &) const = default;
};

// One piece of a time text ("19" of "19:00") read as a whole number; `fallback` when it does
// not read as one.
int timePiece(const QString &piece, int fallback);

// The four notification texts, translated by the caller in the language of the moment.
struct ReminderTexts {
    QString studyTitle;
    QString studyBody;
    QString practiceTitle;
    QString practiceBody;

    // The app's own texts in the current language.
    static ReminderTexts current();
};
