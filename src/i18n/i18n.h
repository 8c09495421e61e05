#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

struct Language {
    QString code;
    QString name; // in its own script
};

// The current language code; views and the app root listen to it.
class AppLang : public QObject {
    Q_OBJECT
public:
    const QString &value() const { return m_value; }
    void setValue(const QString &code);

Q_SIGNALS:
    void changed(const QString &code);

private:
    QString m_value = QStringLiteral("en");
};

// The 17 languages, in the order of the language menu.
const QList<Language> &languages();
bool isLanguage(const QString &code);
// The short label of the language button ("EN" for an unknown code).
QString langShort(const QString &code);

AppLang &appLang();

// Loads the catalogue at `catalogPath`; one that cannot be read leaves none (English only).
// Where the chosen language is kept is the store's business (store/saved_language.h).
void loadCatalog(const QString &catalogPath = QStringLiteral(":/assets/i18n.json"));

// English text → text in the current language.
QString t(const QString &text);

// The plural category a language gives the whole number `n`, after the Unicode CLDR rules;
// the languages have only these two categories for whole numbers.
enum class PluralForm { One, Other };
PluralForm pluralForm(const QString &code, qint64 n);

// A count's text in the current language: `one` or `other` as the language's rule for `n`
// chooses, translated, with "{n}" replaced by `n`. Both forms are keys of the catalogue.
QString tn(const QString &one, const QString &other, qint64 n);

// Marks a fixed text that is handed on and translated by whoever shows it.
inline QString tLater(QString text) {
    return text;
}

// Makes `code` the current language (English for an unknown code), for this run.
void setLang(QString code);

// Parses a catalogue document; any fault drops the whole catalogue.
QHash<QString, QHash<QString, QString>> parseCatalog(const QByteArray &json);
