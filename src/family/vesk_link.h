#pragma once

// The way to the sibling apps on this device: which are there, and opening one. Nothing here
// throws to its callers.

#include "vesk_registry.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The family ids of the apps available here, this one's included.
QCoro::Task<QStringList> installedVeskApps();
// Opens the sibling's page on the service's site in the browser, asking it to show `action`.
QCoro::Task<bool> openVeskApp(VeskApp app, QString action = QStringLiteral("home"));
// The device's Android processor ABIs; none on a desktop.
QCoro::Task<QStringList> veskDeviceAbis();
