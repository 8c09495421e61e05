#pragma once

#include <QLoggingCategory>

// The app's logging categories, one per feature. Warnings show by default; the rest with, for
// example, QT_LOGGING_RULES="vu.*.debug=true". Never a token, a password or a learner's answer.
Q_DECLARE_LOGGING_CATEGORY(vuApi)
Q_DECLARE_LOGGING_CATEGORY(vuStore)
Q_DECLARE_LOGGING_CATEGORY(vuReminders)
Q_DECLARE_LOGGING_CATEGORY(vuFamily)
Q_DECLARE_LOGGING_CATEGORY(vuPlatform)
