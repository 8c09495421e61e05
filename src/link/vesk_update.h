#pragma once

#include <QtGlobal>

// This release's build number: minutes since 2026-01-01 00:00 UTC when it was cut.
// Content files and updates are compared against it.
inline constexpr qint64 appBuild = 429605;
