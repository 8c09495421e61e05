#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

struct sqlite3;

// Raised for any failure of the preference file; callers that must never fail catch it.
// `unreadable` marks a file that is not this app's store (not a database, damaged, from a newer
// version, or without its table), as opposed to one that is only busy or out of reach.
class PreferenceError : public std::runtime_error {
public:
    explicit PreferenceError(const std::string &what, bool unreadable = false)
        : std::runtime_error(what), unreadable(unreadable) {}
    bool unreadable;
};

// The app's key-value store: texts, integers and lists of texts in one SQLite file.
// Each write is its own committed transaction (or one transaction for a batch), so a crash
// leaves every key old or new, and a write touches only the pages of its own value.
// The coroutine forms run on one worker thread, in the order they were asked for, so the
// interface never waits on the disk; the synchronous forms are for tools and tests.
// Each key has a largest size (value_limits.h): a stored value beyond it fails its read as a
// damaged one would, without being loaded, and a write beyond it is refused.
class Preferences {
public:
    // Changes written together in one transaction: all of them or none.
    class Batch {
    public:
        void setString(const QString &key, const QString &value) { m_ops.push_back(Set{key, value}); }
        void setStringList(const QString &key, const QStringList &value) { m_ops.push_back(Set{key, value}); }
        void remove(const QString &key) { m_ops.push_back(Remove{key}); }
        bool isEmpty() const { return m_ops.empty(); }

    private:
        friend class Preferences;
        struct Set {
            QString key;
            std::variant<QString, QStringList> value;
        };
        struct Remove {
            QString key;
        };
        std::vector<std::variant<Set, Remove>> m_ops;
    };

    explicit Preferences(QString path);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The store's file in the application-support folder (see PreferenceFile).
    static QString defaultPath();
    // Opens the store at `path`. A file that is not a readable store of this app is kept aside
    // (its name says so) and a fresh store takes its place; `recovered()` then tells.
    static std::unique_ptr<Preferences> openOrRecover(const QString &path);
    bool recovered() const { return !m_setAside.isEmpty(); }
    // Where the unreadable file was kept; empty when nothing was set aside.
    const QString &setAside() const { return m_setAside; }

    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> setStringList(QString key, QStringList value);
    QCoro::Task<> remove(QString key);
    QCoro::Task<QStringList> keys();
    QCoro::Task<> commit(Batch batch);

    // Synchronous forms, used by the coroutines above and by tools that have no event loop.
    std::optional<QString> readString(const QString &key);
    std::optional<qint64> readInt(const QString &key);
    std::optional<QStringList> readStringList(const QString &key);
    void writeString(const QString &key, const QString &value);
    void writeInt(const QString &key, qint64 value);
    void writeStringList(const QString &key, const QStringList &value);
    void erase(const QString &key);
    QStringList allKeys();
    void apply(const Batch &batch);

    const QString &path() const { return m_path; }

private:
    enum class Kind { Text = 0, Integer = 1, List = 2 };
    struct Row {
        Kind kind;
        QByteArray value;
    };
    void open();
    void migrate();
    void exec(const char *sql);
    std::optional<Row> read(const QString &key);
    void write(const QString &key, Kind kind, const QByteArray &value);
    void erased(const QString &key);
    [[noreturn]] void fail(const char *what);
    template <typename F> auto onWorker(F work) -> QCoro::Task<std::invoke_result_t<F>>;

    QString m_path;
    QString m_setAside;
    sqlite3 *m_db = nullptr;
    // One connection serves both threads; the lock keeps a statement of one out of the
    // other's transaction.
    std::recursive_mutex m_lock;
    QThreadPool m_worker;
};
