#pragma once

#include <QFile>
#include <QString>
#include <sqlite3.h>

// Stores `value` under `key` straight into the preference file, past the store's own checks,
// as an older build or a damaged disk could have left it. Kinds: 0 text, 1 integer, 2 list.
inline void storeRaw(const QString &path, const QString &key, int kind, const QByteArray &value) {
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &stmt,
                       nullptr);
    const QByteArray name = key.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, kind);
    sqlite3_bind_blob(stmt, 3, value.constData(), int(value.size()), SQLITE_STATIC);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
