/*
 * Keeps texts, integers and text lists by key in one SQLite table, each row marked with its kind.
 * The awaitable methods pack their arguments into a job for a pool of one thread; there the
 * blocking counterpart takes the lock and works through read(), write() or erased(), which expect
 * it held. A failure becomes a PreferenceError, is carried back as a value and is thrown again in
 * the awaiting coroutine. Opening and migrating happen in the constructor, before a job can exist,
 * and the destructor lets queued jobs finish before it closes the connection.
 */
#include "preferences.h"

#include "value_limits.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtConcurrentRun>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// Compared with the file's user_version: lower is migrated, equal is checked, higher is refused.
// migrate() writes the number as a literal in its SQL, so the two must change together.
constexpr int kSchemaVersion = 1;
// How long a statement waits for another connection's lock before it fails as busy: 5000 ms is
// five seconds.
constexpr int kBusyTimeoutMs = 5000;

// Finalises a prepared statement on every exit path.
struct Statement {
    // Stays null when preparing fails; finalising null does nothing, so the destructor needs no
    // check.
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindText(sqlite3_stmt *stmt, int index, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now: `utf8` is gone when this function returns,
    // before the statement is stepped.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}
} // namespace

Preferences::Preferences(QString path) : m_path(std::move(path)) {
    m_worker.setMaxThreadCount(1); // one thread keeps the operations in the order they were asked for
    // A negative timeout keeps the idle thread alive instead of starting a new one after each
    // pause.
    m_worker.setExpiryTimeout(-1);
    try {
        open();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is closed here.
        // Where open() already closed it, m_db is null and this does nothing.
        sqlite3_close_v2(m_db);
        throw;
    }
}

Preferences::~Preferences() {
    // Queued jobs hold a bare `this` and use m_db, so they must all end before the connection
    // closes.
    m_worker.waitForDone();
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Preferences> Preferences::openOrRecover(const QString &path) {
    try {
        return std::make_unique<Preferences>(path);
    } catch (const PreferenceError &e) {
        // Set for a file that is corrupt or no database, has a newer schema, or claims the current
        // schema without its table.
        if (!e.unreadable) {
            throw; // busy or out of reach: the file may be fine, so it is left where it is
        }
    }
    // The WAL and shared-memory files belong to the bad file: left in place they would be
    // replayed into the fresh one.
    const QString aside =
        path + u".unreadable-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        // QFile::rename does not overwrite, so it fails when the target name is taken. A file that
        // cannot be moved is deleted, because the fresh store must not open onto it.
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix)) {
            QFile::remove(path + suffix);
        }
    }
    // Tried once only: if the fresh store cannot be opened either, the exception goes to the
    // caller.
    auto fresh = std::make_unique<Preferences>(path);
    fresh->m_setAside = aside;
    return fresh;
}

QString Preferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/preferences.sqlite";
}

void Preferences::fail(const char *what) {
    // The low byte is the primary code, so extended codes are recognised too: 779 (a corrupt
    // index) & 0xff is 11, SQLITE_CORRUPT. Call fail() before anything else uses the connection,
    // or the code and message may belong to another call.
    const int code = m_db ? sqlite3_errcode(m_db) & 0xff : SQLITE_OK;
    throw PreferenceError(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database"),
                          code == SQLITE_NOTADB || code == SQLITE_CORRUPT);
}

void Preferences::exec(const char *sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(sql);
    }
}

void Preferences::open() {
    // SQLite creates a missing file but not a missing directory.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // The text is copied first, since closing frees it.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw PreferenceError("cannot open preferences: " + message);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // SQLite opens lazily: a file that is not a database is usually noticed only by the first
    // statement that reads it, here, and then reported through fail().
    exec("PRAGMA journal_mode=WAL");
    // FULL syncs the WAL on every commit: a completed write survives a power cut too.
    exec("PRAGMA synchronous=FULL");
    migrate();
}

void Preferences::migrate() {
    Statement version;
    sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &version.stmt, nullptr);
    // A newly created file has user_version 0 and so goes on to the migration below.
    const int current = sqlite3_step(version.stmt) == SQLITE_ROW ? sqlite3_column_int(version.stmt, 0) : 0;
    if (current > kSchemaVersion) {
        throw PreferenceError("preferences were written by a newer version of the app", true);
    }
    if (current == kSchemaVersion) {
        // A file that claims the current schema must have its table, readable to the end of
        // its keys; anything else would fail every read of the run.
        Statement check;
        if (sqlite3_prepare_v2(m_db, "SELECT count(*) FROM prefs", -1, &check.stmt, nullptr) != SQLITE_OK) {
            throw PreferenceError(std::string("preferences have no table: ") + sqlite3_errmsg(m_db), true);
        }
        if (sqlite3_step(check.stmt) != SQLITE_ROW) {
            // Through fail(), so that only a corrupt file counts as unreadable; one that is merely
            // locked stays in place.
            fail("check");
        }
        return;
    }
    // Takes the write lock at the start, so a second connection waits here and not halfway through
    // the migration. Table and version commit together: a crash cannot leave version 1 without its
    // table, which the check above would reject.
    exec("BEGIN IMMEDIATE");
    try {
        exec("CREATE TABLE IF NOT EXISTS prefs ("
             " key TEXT PRIMARY KEY NOT NULL,"
             " kind INTEGER NOT NULL,"
             " value BLOB NOT NULL)");
        exec("PRAGMA user_version=1");
        exec("COMMIT");
    } catch (...) {
        // Called directly, not through exec(): a throw from a failing rollback would replace the
        // error that caused it.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Callers hold m_lock. An absent key gives nullopt, while a failed statement or a value over its
// limit throws, so callers can tell "never saved" from "cannot be read".
std::optional<Preferences::Row> Preferences::read(const QString &key) {
    // The length first, in a statement of its own: SQLite answers length() of a blob from the
    // record's header, so a value beyond its key's limit is never brought into memory.
    const qint64 limit = valueLimit(key);
    Statement size;
    if (sqlite3_prepare_v2(m_db, "SELECT length(value) FROM prefs WHERE key = ?1", -1, &size.stmt, nullptr) !=
        SQLITE_OK) {
        fail("read");
    }
    bindText(size.stmt, 1, key);
    const int sized = sqlite3_step(size.stmt);
    if (sized == SQLITE_DONE) {
        return std::nullopt;
    }
    if (sized != SQLITE_ROW) {
        fail("read");
    }
    if (sqlite3_column_int64(size.stmt, 0) > limit) {
        throw PreferenceError("the stored value of " + key.toStdString() + " is larger than any it may hold");
    }
    Statement s;
    if (sqlite3_prepare_v2(m_db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &s.stmt, nullptr) !=
        SQLITE_OK) {
        fail("read");
    }
    bindText(s.stmt, 1, key);
    const int rc = sqlite3_step(s.stmt);
    // The row was there a statement ago, but another connection may have deleted it since; that
    // counts as absent.
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        fail("read");
    }
    const auto *data = static_cast<const char *>(sqlite3_column_blob(s.stmt, 1));
    const qint64 bytes = sqlite3_column_bytes(s.stmt, 1);
    if (bytes > limit) { // a text counts its characters in length(), not its bytes
        throw PreferenceError("the stored value of " + key.toStdString() + " is larger than any it may hold");
    }
    // The byte array copies the blob, whose memory SQLite frees with the statement. The kind is
    // passed on unchecked; each typed reader compares it with its own.
    return Row{Kind(sqlite3_column_int(s.stmt, 0)), QByteArray(data, bytes)};
}

// Callers hold m_lock. Called alone, the statement commits by itself; inside apply() it joins the
// open transaction and lasts only if that commits.
void Preferences::write(const QString &key, Kind kind, const QByteArray &value) {
    if (value.size() > valueLimit(key)) {
        // Stored, it would be unreadable on the next start.
        throw PreferenceError("the value for " + key.toStdString() + " is larger than any it may hold");
    }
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
    // SQLITE_STATIC avoids a copy: `value` belongs to the caller and outlives the statement. An
    // empty value is stored as a zero-length blob, not NULL, because constData() never returns a
    // null pointer.
    sqlite3_bind_blob(s.stmt, 3, value.constData(), int(value.size()), SQLITE_STATIC);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("write");
    }
}

std::optional<QString> Preferences::readString(const QString &key) {
    std::lock_guard guard(m_lock);
    const auto row = read(key);
    if (!row) {
        return std::nullopt;
    }
    // A key saved as another kind is an error, not converted and not treated as absent.
    if (row->kind != Kind::Text) {
        throw PreferenceError("preference is not a text");
    }
    return QString::fromUtf8(row->value);
}

std::optional<qint64> Preferences::readInt(const QString &key) {
    std::lock_guard guard(m_lock);
    const auto row = read(key);
    if (!row) {
        return std::nullopt;
    }
    if (row->kind != Kind::Integer) {
        throw PreferenceError("preference is not an integer");
    }
    // Integers are stored as decimal text, as writeInt() leaves them: 42 is the two bytes "42".
    return row->value.toLongLong();
}

std::optional<QStringList> Preferences::readStringList(const QString &key) {
    std::lock_guard guard(m_lock);
    const auto row = read(key);
    if (!row) {
        return std::nullopt;
    }
    if (row->kind != Kind::List) {
        throw PreferenceError("preference is not a list");
    }
    QStringList list;
    // Bytes that do not parse as a JSON array give an empty list, and an item that is not a text
    // becomes an empty one; neither throws.
    const QJsonArray array = QJsonDocument::fromJson(row->value).array();
    for (const auto &item : array) {
        list.append(item.toString());
    }
    return list;
}

namespace {
// A JSON array of texts, written directly: the queues are saved on every change, and going
// through QJsonArray costs an allocation per entry.
QByteArray listBytes(const QStringList &value) {
    QByteArray out;
    // Two brackets and a guess of eight bytes an item: a four-digit id takes seven, with its
    // quotes and comma. Longer texts just make the buffer grow.
    out.reserve(2 + value.size() * 8);
    out += '[';
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += '"';
        // Going byte by byte is enough: in UTF-8 each byte of a multi-byte character is 0x80 or
        // above, so none looks like a quote or backslash. The unsigned cast below keeps those
        // bytes from comparing as negative, and so as control characters.
        for (const char c : value.at(i).toUtf8()) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += "0123456789abcdef"[(c >> 4) & 0xF];
                out += "0123456789abcdef"[c & 0xF];
            } else {
                out += c;
            }
        }
        out += '"';
    }
    out += ']';
    return out;
}
} // namespace

void Preferences::writeString(const QString &key, const QString &value) {
    std::lock_guard guard(m_lock);
    write(key, Kind::Text, value.toUtf8());
}

void Preferences::writeInt(const QString &key, qint64 value) {
    std::lock_guard guard(m_lock);
    write(key, Kind::Integer, QByteArray::number(value));
}

void Preferences::writeStringList(const QString &key, const QStringList &value) {
    std::lock_guard guard(m_lock);
    write(key, Kind::List, listBytes(value));
}

// All or nothing: if the third operation is over its key's limit, the first two are undone as
// well. Operations run in the order held, so the last one on a key decides.
void Preferences::apply(const Batch &batch) {
    std::lock_guard guard(m_lock);
    exec("BEGIN IMMEDIATE");
    try {
        for (const auto &op : batch.m_ops) {
            if (const auto *set = std::get_if<Batch::Set>(&op)) {
                if (const auto *text = std::get_if<QString>(&set->value)) {
                    // Uses write(), not writeString(), because the lock is already held here.
                    write(set->key, Kind::Text, text->toUtf8());
                } else {
                    write(set->key, Kind::List, listBytes(std::get<QStringList>(set->value)));
                }
            } else {
                erased(std::get<Batch::Remove>(op).key);
            }
        }
        // Inside the try, so that a failed commit is rolled back too and the connection is not
        // left in an open transaction.
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Preferences::erase(const QString &key) {
    std::lock_guard guard(m_lock);
    erased(key);
}

void Preferences::erased(const QString &key) {
    Statement s;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail("remove");
    }
    bindText(s.stmt, 1, key);
    // Deleting an absent key matches no row and still ends in SQLITE_DONE, so it is not an error.
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
        fail("remove");
    }
}

QStringList Preferences::allKeys() {
    std::lock_guard guard(m_lock);
    Statement s;
    if (sqlite3_prepare_v2(m_db, "SELECT key FROM prefs ORDER BY key", -1, &s.stmt, nullptr) != SQLITE_OK) {
        fail("keys");
    }
    QStringList keys;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        keys.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, 0))));
    }
    // The loop also ends on an error; throwing then keeps a partial list from passing as the full
    // set of keys.
    if (rc != SQLITE_DONE) {
        fail("keys");
    }
    return keys;
}

// Runs `work` on the worker thread and hands back its result, or its exception, to the
// awaiting coroutine on the thread that asked. (Named locals rather than temporaries inside
// the co_await expressions: GCC 12 mishandles temporaries with captures there.)
template <typename F> auto Preferences::onWorker(F work) -> QCoro::Task<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Outcome = std::variant<Value, std::exception_ptr>;
    // The exception is caught on the worker and returned as a value of Outcome. An operation
    // without a result returns monostate, since a variant cannot hold void.
    auto job = [work = std::move(work)]() -> Outcome {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                return std::monostate{};
            } else {
                return work();
            }
        } catch (...) {
            return std::current_exception();
        }
    };
    // The pool has one thread, so this job waits until those queued before it have ended.
    QFuture<Outcome> future = QtConcurrent::run(&m_worker, std::move(job));
    Outcome outcome = co_await future;
    if (const auto *error = std::get_if<std::exception_ptr>(&outcome)) {
        std::rethrow_exception(*error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(std::get<Value>(outcome));
    }
}

// Each write is committed by the time the awaiting operation goes on.
QCoro::Task<std::optional<QString>> Preferences::getString(QString key) {
    // The key is copied into the job, which runs on another thread. QCoro tasks start when called,
    // so jobs queue in the order of the calls, not of the awaits.
    auto work = [this, key] { return readString(key); };
    co_return co_await onWorker(std::move(work));
}
QCoro::Task<std::optional<qint64>> Preferences::getInt(QString key) {
    auto work = [this, key] { return readInt(key); };
    co_return co_await onWorker(std::move(work));
}
QCoro::Task<std::optional<QStringList>> Preferences::getStringList(QString key) {
    // The JSON is parsed on the worker as well, so a long list does not hold up the asking thread.
    auto work = [this, key] { return readStringList(key); };
    co_return co_await onWorker(std::move(work));
}
QCoro::Task<> Preferences::setString(QString key, QString value) {
    // A value over its key's limit is refused on the worker, and the error reaches whoever awaits
    // this task.
    auto work = [this, key, value] { writeString(key, value); };
    co_await onWorker(std::move(work));
}
QCoro::Task<> Preferences::setInt(QString key, qint64 value) {
    auto work = [this, key, value] { writeInt(key, value); };
    co_await onWorker(std::move(work));
}
QCoro::Task<> Preferences::setStringList(QString key, QStringList value) {
    auto work = [this, key, value] { writeStringList(key, value); };
    co_await onWorker(std::move(work));
}
QCoro::Task<> Preferences::remove(QString key) {
    auto work = [this, key] { erase(key); };
    co_await onWorker(std::move(work));
}
QCoro::Task<QStringList> Preferences::keys() {
    auto work = [this] { return allKeys(); };
    co_return co_await onWorker(std::move(work));
}
QCoro::Task<> Preferences::commit(Batch batch) {
    // The whole batch is one job, so no other operation of this object runs between its parts.
    auto work = [this, batch = std::move(batch)] { apply(batch); };
    co_await onWorker(std::move(work));
}
