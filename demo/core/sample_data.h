#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Every JSON file of the demo's data folder, read once at start-up and kept
// read-only. Files are named by their path below the folder without ".json"
// ("learners", "courses/101"), so new kinds of sample data need no code here.
// The "static" folder is left out: it holds files served as they are.
class SampleData {
public:
    // False, with error() set, when the folder is missing or a file is not JSON.
    [[nodiscard]] bool load(const QString &dir);
    QString error() const { return m_error; }
    QString dir() const { return m_dir; }

    QJsonValue file(const QString &name) const { return m_files.value(name); }
    QJsonArray list(const QString &name) const { return file(name).toArray(); }
    // Names of the files directly inside a folder, sorted.
    QStringList names(const QString &folder) const;
    // Absolute path of a file below the "static" folder, or empty when there is
    // no such file or the path would leave the folder.
    QString staticFile(const QString &relative) const;

private:
    bool loadFile(const QString &path, const QString &name);

    QString m_dir;
    QString m_error;
    QHash<QString, QJsonValue> m_files;
};
