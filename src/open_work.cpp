#include "open_work.h"

OpenWork::OpenWork(QObject *parent) : QObject(parent) {}

void OpenWork::hold(QObject *owner, Saver save) {
    if (!m_savers.contains(owner)) {
        connect(owner, &QObject::destroyed, this, [this, owner] { m_savers.remove(owner); });
    }
    m_savers.insert(owner, std::move(save));
}

void OpenWork::release(QObject *owner) {
    if (m_savers.remove(owner)) {
        disconnect(owner, &QObject::destroyed, this, nullptr);
    }
}

QCoro::Task<> OpenWork::saveAll() {
    QPointer<OpenWork> self(this);
    ++m_saving;
    if (m_saving == 1) {
        Q_EMIT savingChanged();
    }
    // A copy: a saver may release its owner, or a screen may close, while another one saves.
    const QList<QObject *> owners = m_savers.keys();
    for (QObject *owner : owners) {
        if (!self || !m_savers.contains(owner)) {
            continue;
        }
        const Saver save = m_savers.value(owner);
        try {
            co_await save();
        } catch (...) {
            // A saver keeps what it can on the device; one that fails must not stop the rest.
        }
    }
    if (self && --m_saving == 0) {
        Q_EMIT savingChanged();
    }
}

void OpenWork::saveThen(const QJSValue &then) {
    [](QPointer<OpenWork> self, QJSValue then) -> QCoro::Task<> {
        co_await self->saveAll();
        if (then.isCallable()) {
            then.call();
        }
    }(this, then);
}
