// Headers most files of the core, the interface and the tests include:
// compiled once per build and reused by every target (see vu_precompile). Only headers that
// change with Qt or QCoro belong here, never the project's own.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qqmlintegration.h>
