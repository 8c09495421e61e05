#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// While work waits on the device, when to ask the service again: after 5 s at first, then twice
// as long after each ask that left work waiting, up to 5 min; back to 5 s once nothing waits.
// One ask at a time.
class ReturnWatch : public QObject {
    Q_OBJECT

public:
    explicit ReturnWatch(QObject *parent = nullptr);

    void setDelays(std::chrono::milliseconds first, std::chrono::milliseconds most);
    std::chrono::milliseconds delay() const { return m_delay; }

    // Asks come while `needed`; not needed, the timer stops and the delay starts over.
    void setNeeded(bool needed);
    // An ask now, unless one is out (the system reports a network again).
    void now();
    // The ask that `due` started has ended; `stillNeeded`: work still waits, so the next ask
    // waits twice as long.
    void asked(bool stillNeeded);

Q_SIGNALS:
    void due();

private:
    void ask();

    QTimer m_timer;
    std::chrono::milliseconds m_first = std::chrono::seconds(5);
    std::chrono::milliseconds m_most = std::chrono::minutes(5);
    std::chrono::milliseconds m_delay = m_first;
    bool m_needed = false;
    bool m_asking = false;
};
