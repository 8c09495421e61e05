#pragma once

#include <QtGlobal>

#ifndef VU_APP_BUILD
#define VU_APP_BUILD 429605
#endif
// This release's build number: minutes since 2026-01-01 00:00 UTC when it was cut.
// The family's content files and this app's updates are compared against it.
inline constexpr qint64 appBuild = VU_APP_BUILD;
