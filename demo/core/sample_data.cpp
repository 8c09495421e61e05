/*
 * Reads a folder tree of JSON files into a hash and resolves static files on demand. load() clears
 * the earlier result and stops at the first file that fails, so files read before it stay in the
 * hash while the error text names the culprit. names() and staticFile() work on the hash and
 * folder that load() has set.
 */
#include "sample_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>

using namespace Qt::StringLiterals;

bool SampleData::load(const QString &dir) {
    m_files.clear();
    m_error.clear();
    m_dir = QDir(dir).absolutePath();
    if (!QFileInfo(m_dir).isDir()) {
        m_error = u"no data folder at "_s + m_dir;
        return false;
    }
    const QDir root(m_dir);
    QDirIterator it(m_dir, {u"*.json"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString name = root.relativeFilePath(path);
        if (name.startsWith(u"static/"_s))
            continue;
        // Exactly five characters can go because the iterator's filter lets only *.json through:
        // "courses/101.json" becomes "courses/101".
        name.chop(5); // ".json"
        if (!loadFile(path, name))
            return false;
    }
    return true;
}

bool SampleData::loadFile(const QString &path, const QString &name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = u"cannot read "_s + path;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_error =
            path + u": "_s + parseError.errorString() + u" at offset "_s + QString::number(parseError.offset);
        return false;
    }
    // An array root must be stored as an array, since object() on such a document returns an empty
    // object.
    m_files.insert(name, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    return true;
}

QStringList SampleData::names(const QString &folder) const {
    const QString prefix = folder + u'/';
    QStringList found;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // For the folder "courses" this keeps "courses/101" but drops "courses/a/b", whose
        // remainder "a/b" still holds a slash.
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(u'/'))
            found.append(it.key());
    }
    // QHash iterates in no defined order, so only the sort makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

QString SampleData::staticFile(const QString &relative) const {
    // The root is made canonical as well, so that the prefix test below compares two paths with
    // symbolic links resolved.
    const QString root = QDir(m_dir + u"/static"_s).canonicalPath();
    QFileInfo info(root + u'/' + relative);
    // A folder stands for its index page, as on a web server.
    if (info.isDir())
        info.setFile(info.filePath() + u"/index.html"_s);
    QString path = info.canonicalFilePath();
    // canonicalFilePath resolves "..", so a path outside the folder shows here.
    if (root.isEmpty() || path.isEmpty() || !info.isFile() || !path.startsWith(root + u'/'))
        return {};
    return path;
}
