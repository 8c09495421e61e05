#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

struct sqlite3;

// Raised for any failure of the preference file; callers that must never fail catch it.
class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The app's key-value store: texts, integers and lists of texts in one SQLite file.
// Each write is its own committed transaction, so a crash leaves every key old or new,
// and a write touches only the pages of its own value.
class Preferences {
public:
    explicit Preferences(QString path);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The store of this run, in the application-support folder; opened on first use.
    static QCoro::Task<Preferences *> shared();
    static QString defaultPath();

    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> setStringList(QString key, QStringList value);
    QCoro::Task<> remove(QString key);
    QCoro::Task<QStringList> keys();

    // Synchronous forms, used by the coroutines above and by tools that have no event loop.
    std::optional<QString> readString(const QString &key);
    std::optional<qint64> readInt(const QString &key);
    std::optional<QStringList> readStringList(const QString &key);
    void writeString(const QString &key, const QString &value);
    void writeInt(const QString &key, qint64 value);
    void writeStringList(const QString &key, const QStringList &value);
    void erase(const QString &key);
    QStringList allKeys();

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
    [[noreturn]] void fail(const char *what);

    QString m_path;
    sqlite3 *m_db = nullptr;
};
