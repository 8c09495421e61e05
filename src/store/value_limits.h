#pragma once

#include <QString>

// The largest stored form, in bytes, that the value under `key` may have: far beyond any real
// one, and small enough that one bad value cannot hold up the start or fill the memory.
// A stored value beyond it is not read, and a write beyond it is refused.
qint64 valueLimit(const QString &key);
