/*
 * Holds a learner's fixed record next to their changing state. setEntry() goes through setState(),
 * so both count as a change, while restore() leaves the counter alone.
 */
#include "session.h"

Session::Session(const QJsonObject &learner)
    : m_learner(learner), m_state(learner.value(u"start").toObject()) {}

QString Session::key() const {
    return QString::number(m_learner.value(u"id").toInteger());
}

void Session::setState(const QString &key, const QJsonValue &value) {
    m_state.insert(key, value);
    ++m_changes;
}

QJsonValue Session::entry(const QString &key, int id) const {
    return m_state.value(key).toObject().value(QString::number(id));
}

void Session::setEntry(const QString &key, int id, const QJsonValue &value) {
    // A missing key reads as an empty object, so the first entry creates the map.
    QJsonObject map = m_state.value(key).toObject();
    map.insert(QString::number(id), value);
    setState(key, map);
}
