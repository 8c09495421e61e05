#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One sample learner and what they did while the demo runs. The learner's
// "start" object seeds the state; route handlers read and change state keys of
// their own ("done", "tracks", ...) so new features need no change here.
// Every change bumps changes(), which is how the server knows to write the
// state file after a request.
class Session {
public:
    explicit Session(const QJsonObject &learner);

    QString token() const { return m_learner.value(u"token").toString(); }
    // The learner's id as text: the key of their state in the state file.
    QString key() const;
    const QJsonObject &learner() const { return m_learner; }

    QJsonValue state(const QString &key) const { return m_state.value(key); }
    void setState(const QString &key, const QJsonValue &value);

    // Many state keys map ids to values: {"tracks": {"102": "shop"}}.
    QJsonValue entry(const QString &key, int id) const;
    void setEntry(const QString &key, int id, const QJsonValue &value);

    // The whole state, for the state file; restore() puts a saved one back.
    const QJsonObject &allState() const { return m_state; }
    void restore(const QJsonObject &state) { m_state = state; }
    quint64 changes() const { return m_changes; }

private:
    QJsonObject m_learner;
    QJsonObject m_state;
    quint64 m_changes = 0;
};
