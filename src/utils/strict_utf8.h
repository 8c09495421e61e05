#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The bytes as UTF-8 text; none when they are not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray &bytes);
