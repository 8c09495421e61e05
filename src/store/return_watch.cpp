/*
 * Paces repeated asks with a single-shot timer. Each ask emits due, and no further one starts
 * until the receiver calls asked, which sets the timer again if work remains.
 */
#include "return_watch.h"

#include <algorithm>

ReturnWatch::ReturnWatch(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReturnWatch::ask);
}

void ReturnWatch::setDelays(std::chrono::milliseconds first, std::chrono::milliseconds most) {
    m_first = first;
    m_most = std::max(first, most);
    m_delay = m_first;
    if (m_timer.isActive()) {
        m_timer.start(m_delay);
    }
}

void ReturnWatch::setNeeded(bool needed) {
    m_needed = needed;
    if (!needed) {
        m_timer.stop();
        m_delay = m_first;
    } else if (!m_timer.isActive() && !m_asking) {
        m_timer.start(m_delay);
    }
}

void ReturnWatch::now() {
    if (!m_asking) {
        m_timer.stop();
        ask();
    }
}

void ReturnWatch::asked(bool stillNeeded) {
    m_asking = false;
    if (stillNeeded) {
        // With the default delays, 160 s is followed by 300 s, not 320.
        m_delay = std::min(m_delay * 2, m_most);
    }
    setNeeded(stillNeeded);
}

void ReturnWatch::ask() {
    // Set before the signal, since a receiver may call asked() inside it.
    m_asking = true;
    Q_EMIT due();
}
