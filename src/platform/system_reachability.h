#pragma once

#include "reachability.h"

#include <QNetworkInformation>

// The system's reachability signal (NetworkManager on Linux, the system's list elsewhere),
// loaded on the first watch(). Where no backend loads it stays silent.
class SystemReachability : public Reachability {
    Q_OBJECT

public:
    using Reachability::Reachability;
    void watch() override;

private:
    void changedTo(QNetworkInformation::Reachability now);

    bool m_loaded = false;
    QNetworkInformation::Reachability m_last = QNetworkInformation::Reachability::Unknown;
};
