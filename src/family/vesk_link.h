#pragma once

// The way to the sibling apps on this device: which are there, and opening one. Nothing here
// throws to its callers.

#include "vesk_registry.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class UrlLauncher;

// The family ids of the apps available here, this one's included, once `registry` has its
// stored copy.
QCoro::Task<QStringList> installedVeskApps(VeskRegistry *registry);
// Opens the sibling's page on the service's site (`webUrl`, see VeskRegistry::webUrl) in the
// browser through `launcher`, asking it to show `action`.
QCoro::Task<bool> openVeskApp(UrlLauncher *launcher, QString webUrl, QString action = QStringLiteral("home"));
// The device's Android processor ABIs; none on a desktop.
QCoro::Task<QStringList> veskDeviceAbis();
