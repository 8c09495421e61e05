#pragma once

// The Windows install: a PowerShell script that waits for the app to exit, puts the new build
// in place of the installation folder, logs a failure and restarts when asked. Elsewhere the
// app's own executable installs (see UpdateInstaller).

#include <QString>

// The script. Every value in it is a fixed name or a path of the app's own, quoted.
QString veskApplyScript(const QString &dest, const QString &exe, qint64 pid, bool restart,
                        const QString &staging);
// PowerShell's single-quoted literal of `value`: every character PowerShell reads as a single
// quote doubled.
QString veskPowerShellQuoted(const QString &value);
