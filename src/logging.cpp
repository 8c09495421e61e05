#include "logging.h"

Q_LOGGING_CATEGORY(vuApi, "vu.api")
Q_LOGGING_CATEGORY(vuStore, "vu.store")
Q_LOGGING_CATEGORY(vuReminders, "vu.reminders")
Q_LOGGING_CATEGORY(vuFamily, "vu.family")
Q_LOGGING_CATEGORY(vuPlatform, "vu.platform")
