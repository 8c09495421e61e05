/*
 * Holds the app's language and turns English source texts into it. `loadCatalog` fills one
 * process-wide table, from language code to source text to translation; `t` looks a text up under
 * the current code and falls back to the text itself, and `tn` picks a plural form before doing
 * the same. `setLang` is the checked way to switch, and listeners hear of it only when the code
 * really changes. Loading a catalogue raises no signal, so texts already read stay as they were
 * until asked for again.
 */
#include "i18n.h"

#include "api/json_text.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
QHash<QString, QHash<QString, QString>> &catalog() {
    static QHash<QString, QHash<QString, QString>> c;
    return c;
}

// Throws on a list or an object so that `parseCatalog` leaves both of its loops at once. A null
// becomes the text `null`.
QString scalarText(const QJsonValue &value) {
    if (value.isArray() || value.isObject()) {
        throw std::invalid_argument("not a scalar");
    }
    return value.isNull() ? u"null"_s : jsonTextForm(value);
}
} // namespace

void AppLang::setValue(const QString &code) {
    if (code == m_value) {
        return;
    }
    m_value = code;
    Q_EMIT changed(m_value);
}

AppLang &appLang() {
    static AppLang lang;
    return lang;
}

const QList<Language> &languages() {
    static const QList<Language> table = {
        {u"en"_s, u"English"_s}, {u"hi"_s, u"हिंदी"_s},  {u"mr"_s, u"मराठी"_s},  {u"bn"_s, u"বাংলা"_s},
        {u"te"_s, u"తెలుగు"_s},   {u"ta"_s, u"தமிழ்"_s},  {u"gu"_s, u"ગુજરાતી"_s}, {u"kn"_s, u"ಕನ್ನಡ"_s},
        {u"ml"_s, u"മലയാളം"_s},  {u"pa"_s, u"ਪੰਜਾਬੀ"_s}, {u"or"_s, u"ଓଡ଼ିଆ"_s},    {u"as"_s, u"অসমীয়া"_s},
        {u"ne"_s, u"नेपाली"_s},   {u"sa"_s, u"संस्कृतम्"_s}, {u"mai"_s, u"मैथिली"_s}, {u"kok"_s, u"कोंकणी"_s},
        {u"doi"_s, u"डोगरी"_s},
    };
    return table;
}

bool isLanguage(const QString &code) {
    return std::any_of(languages().begin(), languages().end(),
                       [&](const Language &l) { return l.code == code; });
}

// Covers the same codes as `languages`; one added there without a label here would show as EN.
QString langShort(const QString &code) {
    static const QHash<QString, QString> labels = {
        {u"en"_s, u"EN"_s},  {u"hi"_s, u"हिं"_s},  {u"mr"_s, u"मरा"_s}, {u"bn"_s, u"বাং"_s},
        {u"te"_s, u"తెలు"_s}, {u"ta"_s, u"தமி"_s}, {u"gu"_s, u"ગુજ"_s},  {u"kn"_s, u"ಕನ್"_s},
        {u"ml"_s, u"മല"_s},  {u"pa"_s, u"ਪੰ"_s},   {u"or"_s, u"ଓଡ଼ି"_s},  {u"as"_s, u"অস"_s},
        {u"ne"_s, u"ने"_s},   {u"sa"_s, u"सं"_s},   {u"mai"_s, u"मै"_s},  {u"kok"_s, u"कों"_s},
        {u"doi"_s, u"डो"_s},
    };
    return labels.value(code, u"EN"_s);
}

// All or nothing: `{"hi": {"Save": [1]}}` gives an empty catalogue, even when other languages in
// the same text are sound.
QHash<QString, QHash<QString, QString>> parseCatalog(const QByteArray &json) {
    QHash<QString, QHash<QString, QString>> result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return {};
    }
    try {
        const QJsonObject root = doc.object();
        for (auto lang = root.begin(); lang != root.end(); ++lang) {
            if (!lang.value().isObject()) {
                return {}; // one bad language drops the whole catalogue
            }
            const QJsonObject entries = lang.value().toObject();
            QHash<QString, QString> &table = result[lang.key()];
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                table.insert(e.key(), scalarText(e.value()));
            }
        }
    } catch (const std::exception &) {
        return {};
    }
    return result;
}

// Replaces the whole table, so a file that cannot be opened or parsed leaves no translations
// rather than the earlier ones.
void loadCatalog(const QString &catalogPath) {
    QFile file(catalogPath);
    catalog() = file.open(QIODevice::ReadOnly) ? parseCatalog(file.readAll())
                                               : QHash<QString, QHash<QString, QString>>{};
}

QString t(const QString &text) {
    const QString &lang = appLang().value();
    if (lang == u"en" || text.isEmpty()) {
        return text;
    }
    const auto table = catalog().constFind(lang);
    if (table == catalog().cend()) {
        return text;
    }
    return table->value(text, text);
}

// For n = 0, `hi` gives One and `en` gives Other. Negative counts give Other in every language,
// and a code not named here follows the last rule.
PluralForm pluralForm(const QString &code, qint64 n) {
    // "i = 0 or n = 1": zero takes the singular too.
    static const QStringList zeroOrOne = {u"hi"_s, u"bn"_s, u"gu"_s, u"kn"_s, u"as"_s, u"doi"_s};
    if (zeroOrOne.contains(code)) {
        return n == 0 || n == 1 ? PluralForm::One : PluralForm::Other;
    }
    // "n = 0..1".
    if (code == u"pa") {
        return n == 0 || n == 1 ? PluralForm::One : PluralForm::Other;
    }
    // English ("i = 1 and v = 0"), and "n = 1" for the rest: mr, te, ta, ml, or, ne; sa, mai and
    // kok, which the rules leave out, read a single thing in the singular too.
    return n == 1 ? PluralForm::One : PluralForm::Other;
}

// The number is filled in after the lookup because the catalogue is keyed by the text with `{n}`
// still in it. In English, `{n} lesson` and `{n} lessons` with n = 2 give `2 lessons`.
QString tn(const QString &one, const QString &other, qint64 n) {
    const QString &text = pluralForm(appLang().value(), n) == PluralForm::One ? one : other;
    return t(text).replace(u"{n}"_s, QString::number(n));
}

// An unknown code such as `xx` switches to English; the current language is not kept.
void setLang(QString code) {
    appLang().setValue(isLanguage(code) ? code : u"en"_s);
}
