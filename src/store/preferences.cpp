#include "preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <sqlite3.h>

namespace {
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

// Finalises a prepared statement on every exit path.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindText(sqlite3_stmt *stmt, int index, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}
} // namespace

Preferences::Preferences(QString path) : m_path(std::move(path)) {
    try {
        open();
    } catch (...) {
        sqlite3_close_v2(m_db);
        throw;
    }
}

Preferences::~Preferences() { sqlite3_close_v2(m_db); }

QString Preferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/preferences.sqlite";
}

QCoro::Task<Preferences *> Preferences::shared() {
    // Opened once and kept until the program ends; a failed open is retried on the next call.
    static Preferences *instance = nullptr;
    if (!instance) {
        instance = new Preferences(defaultPath());
    }
    co_return instance;
}

void Preferences::fail(const char *what) {
    throw PreferenceError(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database"));
}

void Preferences::exec(const char *sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(sql);
    }
}

void Preferences::open() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw PreferenceError("cannot open preferences: " + message);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    exec("PRAGMA journal_mode=WAL");
    // FULL syncs the WAL on every commit: a completed write survives a power cut too.
    exec("PRAGMA synchronous=FULL");
    migrate();
}

void Preferences::migrate() {
    Statement version;
    sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &version.stmt, nullptr);
    const int current = sqlite3_step(version.stmt) == SQLITE_ROW ? sqlite3_column_int(version.stmt, 0) : 0;
    if (current > kSchemaVersion) {
        throw PreferenceError("preferences were written by a newer version of the app");
    }
    if (current == kSchemaVersion) {
        return;
    }
    exec("BEGIN IMMEDIATE");
    try {
        exec("CREATE TABLE IF NOT EXISTS prefs ("
             " key TEXT PRIMARY KEY NOT NULL,"
             " kind INTEGER NOT NULL,"
             " value BLOB NOT NULL)");
        exec("PRAGMA user_version=1");
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<Preferences::Row> Preferences::read(const QString &key) {
    Statement s;
    if (sqlite3_prepare_v2(m_db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &s.stmt, nullptr) !=
        SQLITE_OK) {
        fail("read");
    }
    bindText(s.stmt, 1, key);
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        fail("read");
    }
    const auto *data = static_cast<const char *>(sqlite3_column_blob(s.stmt, 1));
    return Row{Kind(sqlite3_column_int(s.stmt, 0)), QByteArray(data, sqlite3_column_bytes(s.stmt, 1))};
}

void Preferences::write(const QString &key, Kind kind, const QByteArray &value) {
    Statement s;
    // One statement is one transaction: the row is replaced whole or not at all.
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail("write");
    }
    bindText(s.stmt, 1, key);
    sqlite3_bind_int(s.stmt, 2, int(kind));
    sqlite3_bind_blob(s.stmt, 3, value.constData(), int(value.size()), SQLITE_STATIC);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("write");
    }
}

std::optional<QString> Preferences::readString(const QString &key) {
    const auto row = read(key);
    if (!row) {
        return std::nullopt;
    }
    if (row->kind != Kind::Text) {
        throw PreferenceError("preference is not a text");
    }
    return QString::fromUtf8(row->value);
}

std::optional<qint64> Preferences::readInt(const QString &key) {
    const auto row = read(key);
    if (!row) {
        return std::nullopt;
    }
    if (row->kind != Kind::Integer) {
        throw PreferenceError("preference is not an integer");
    }
    return row->value.toLongLong();
}

std::optional<QStringList> Preferences::readStringList(const QString &key) {
    const auto row = read(key);
    if (!row) {
        return std::nullopt;
    }
    if (row->kind != Kind::List) {
        throw PreferenceError("preference is not a list");
    }
    QStringList list;
    const QJsonArray array = QJsonDocument::fromJson(row->value).array();
    for (const auto &item : array) {
        list.append(item.toString());
    }
    return list;
}

void Preferences::writeString(const QString &key, const QString &value) { write(key, Kind::Text, value.toUtf8()); }

void Preferences::writeInt(const QString &key, qint64 value) {
    write(key, Kind::Integer, QByteArray::number(value));
}

void Preferences::writeStringList(const QString &key, const QStringList &value) {
    write(key, Kind::List, QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact));
}

void Preferences::erase(const QString &key) {
    Statement s;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail("remove");
    }
    bindText(s.stmt, 1, key);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("remove");
    }
}

QStringList Preferences::allKeys() {
    Statement s;
    if (sqlite3_prepare_v2(m_db, "SELECT key FROM prefs ORDER BY key", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail("keys");
    }
    QStringList keys;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        keys.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0))));
    }
    if (rc != SQLITE_DONE) {
        fail("keys");
    }
    return keys;
}

// The coroutine forms finish before they return control: each write is committed
// by the time the awaiting operation goes on.
QCoro::Task<std::optional<QString>> Preferences::getString(QString key) { co_return readString(key); }
QCoro::Task<std::optional<qint64>> Preferences::getInt(QString key) { co_return readInt(key); }
QCoro::Task<std::optional<QStringList>> Preferences::getStringList(QString key) {
    co_return readStringList(key);
}
QCoro::Task<> Preferences::setString(QString key, QString value) {
    writeString(key, value);
    co_return;
}
QCoro::Task<> Preferences::setInt(QString key, qint64 value) {
    writeInt(key, value);
    co_return;
}
QCoro::Task<> Preferences::setStringList(QString key, QStringList value) {
    writeStringList(key, value);
    co_return;
}
QCoro::Task<> Preferences::remove(QString key) {
    erase(key);
    co_return;
}
QCoro::Task<QStringList> Preferences::keys() { co_return allKeys(); }
