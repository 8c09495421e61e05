/*
 * Each category starts at QtWarningMsg, leaving debug and info off until a rule enables them.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(vuApi, "vu.api", QtWarningMsg)
Q_LOGGING_CATEGORY(vuStore, "vu.store", QtWarningMsg)
Q_LOGGING_CATEGORY(vuReminders, "vu.reminders", QtWarningMsg)
Q_LOGGING_CATEGORY(vuFamily, "vu.family", QtWarningMsg)
Q_LOGGING_CATEGORY(vuPlatform, "vu.platform", QtWarningMsg)
