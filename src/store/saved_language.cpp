/*
 * Restores the interface language from the preference store and writes later choices back.
 * SavedLanguage::restore opens the store, has initI18n apply the saved code, then connects the
 * language's changed signal to save. A store that fails with a standard exception costs only the
 * saving, not the run.
 */
#include "saved_language.h"

#include "i18n/i18n.h"
#include "preferences.h"

using namespace Qt::StringLiterals;

namespace {
const QString kLangKey = u"app_lang"_s;
} // namespace

QCoro::Task<> initI18n(Preferences *prefs, QString catalogPath) {
    // Comes before the null check, so the translations load without a store too.
    loadCatalog(catalogPath);
    if (!prefs) {
        co_return;
    }
    try {
        const std::optional<QString> saved = co_await prefs->getString(kLangKey);
        if (saved && isLanguage(*saved)) {
            setLang(*saved);
        }
    } catch (const std::exception &) {
        // The language stays English for this run.
    }
}

QCoro::Task<> setLang(QString code, Preferences *prefs) {
    setLang(code);
    if (!prefs) {
        co_return;
    }
    try {
        // Saves the language in effect after the switch, not `code`, which may be unknown.
        co_await prefs->setString(kLangKey, appLang().value());
    } catch (const std::exception &) {
        // The choice applies for this run only.
    }
}

SavedLanguage::SavedLanguage(PrefsSource prefs, QObject *parent)
    : QObject(parent), m_prefs(std::move(prefs)) {}

QCoro::Task<> SavedLanguage::restore(QString catalogPath) {
    Preferences *prefs = nullptr;
    try {
        QCoro::Task<Preferences *> opening = m_prefs();
        prefs = co_await std::move(opening);
    } catch (const std::exception &) {
        // No store: English for this run, and nothing saved.
    }
    co_await initI18n(prefs, std::move(catalogPath));
    if (prefs) {
        // Connected only after the saved language is applied, so that restoring it does not write
        // it straight back.
        connect(&appLang(), &AppLang::changed, this, [this](const QString &code) { save(code); });
    }
}

QCoro::Task<> SavedLanguage::save(QString code) {
    try {
        QCoro::Task<Preferences *> opening = m_prefs();
        Preferences *prefs = co_await std::move(opening);
        co_await prefs->setString(kLangKey, code);
    } catch (const std::exception &) {
        // The choice applies for this run only.
    }
}
