#include "system_reachability.h"

void SystemReachability::watch() {
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return; // no backend here: the store's own check with backoff carries on alone
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    m_last = info->reachability();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemReachability::changedTo);
}

void SystemReachability::changedTo(QNetworkInformation::Reachability now) {
    using R = QNetworkInformation::Reachability;
    // The service is beyond the local link: only a way past it is worth a try.
    const auto out = [](R r) { return r == R::Online || r == R::Site; };
    const bool cameBack = out(now) && !out(m_last);
    m_last = now;
    if (cameBack) {
        Q_EMIT online();
    }
}
