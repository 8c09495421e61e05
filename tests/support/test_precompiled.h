// What the tests add to the core's precompiled header: Qt Test and the few Qt classes most
// suites use. Outside headers only: a change to the project's own must not rebuild every test.
#pragma once

#include "precompiled.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
