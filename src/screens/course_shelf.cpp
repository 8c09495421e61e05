/*
 * Loads the course catalogue and keeps two results: the request made last and the last one that
 * finished. A reload replaces the first at once; when it finishes, take() makes it the shown one.
 * phase(), cards() and errorText() read through face(), so they agree on which of the two is on
 * screen. release() spares whatever either pointer still holds, so the pointers must be updated
 * before it is called.
 */
#include "course_shelf.h"

#include "i18n/i18n.h"

CourseShelf::CourseShelf(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &CourseShelf::textsChanged);
}

void CourseShelf::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT learningChanged();
    }
}

Pending *CourseShelf::face() const {
    // Before the first result m_shown is null, so the loading request itself is the face and
    // phase() gives Loading.
    return m_pending && m_pending->loading() && m_shown ? m_shown : m_pending;
}

CourseShelf::Phase CourseShelf::phase() const {
    const Pending *shown = face();
    if (!shown || shown->loading()) {
        return Phase::Loading;
    }
    if (shown->failed()) {
        return Phase::Error;
    }
    return shown->value().toList().isEmpty() ? Phase::Empty : Phase::Courses;
}

QString CourseShelf::errorText() const {
    const Pending *shown = face();
    return shown ? shown->errorText() : QString();
}

QVariantList CourseShelf::cards() const {
    return phase() == Phase::Courses ? face()->value().toList() : QVariantList();
}

void CourseShelf::reload() {
    if (!m_learning) {
        return;
    }
    Pending *previous = m_pending;
    m_pending = m_learning->coursesLater();
    m_pending->setParent(this);
    connect(m_pending, &Pending::finished, this, [this, pending = m_pending] { take(pending); });
    // A finished previous request is still m_shown and survives this; one that was still loading
    // is deleted.
    release(previous);
    Q_EMIT pendingChanged();
    Q_EMIT faceChanged();
    Q_EMIT textsChanged();
}

void CourseShelf::pull() {
    setRefreshing(true);
    reload();
}

void CourseShelf::retry() {
    Pending *previous = m_shown;
    // Cleared first, or face() would keep giving the failed result while the new request loads.
    m_shown = nullptr;
    release(previous);
    reload();
}

void CourseShelf::take(Pending *pending) {
    if (pending != m_pending) {
        return; // replaced while it ran
    }
    Pending *previous = m_shown;
    m_shown = pending;
    release(previous);
    setRefreshing(false);
    Q_EMIT faceChanged();
    Q_EMIT textsChanged();
}

void CourseShelf::setRefreshing(bool refreshing) {
    if (refreshing != m_refreshing) {
        m_refreshing = refreshing;
        Q_EMIT refreshingChanged();
    }
}

void CourseShelf::release(Pending *pending) {
    if (pending && pending != m_pending && pending != m_shown) {
        pending->deleteLater();
    }
}
