#pragma once

// The learner's profile the family apps share on this device: one small JSON file that every
// sibling reads and writes. Nothing here throws to its callers.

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
// the file in one step; `siblings` (the number of other family apps), or 0 when writing failed.
QCoro::Task<int> shareVeskProfile(VeskProfile profile, int siblings);
// %APPDATA%\VESK\profile.json; where APPDATA is not set (Linux desktops), the same file
// under the user's configuration folder, so that siblings there share it too.
std::optional<QString> _windowsFile();
