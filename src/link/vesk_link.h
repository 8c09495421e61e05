#pragma once

// What the app shares with its sibling apps on this device: the learner's profile file and
// the way to open a sibling. Nothing here throws to its callers.

#include "vesk_registry.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

using VeskProfile = QMap<QString, QString>;

// The nine profile fields every family app knows, in the order they are written.
const QStringList &veskProfileFields();

// The profile as the file holds it; empty when there is none or it cannot be read.
QCoro::Task<VeskProfile> loadVeskProfile();
// Writes the nine fields (trimmed, empty ones left out) with the writer's stamps, replacing
// the file in one step; the number of other family apps, or 0 when writing failed.
QCoro::Task<int> shareVeskProfile(VeskProfile profile);
// The family ids of the apps available here, this one's included.
QCoro::Task<QStringList> installedVeskApps();
// Opens the sibling's page on the service's site in the browser, asking it to show `action`.
QCoro::Task<bool> openVeskApp(VeskApp app, QString action = QStringLiteral("home"));
// The device's Android processor ABIs; none on a desktop.
QCoro::Task<QStringList> veskDeviceAbis();
// %APPDATA%\VESK\profile.json; where APPDATA is not set (Linux desktops), the same file
// under the user's configuration folder, so that siblings there share it too.
std::optional<QString> _windowsFile();
