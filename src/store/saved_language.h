#pragma once

// The learner's language kept in the preference store ("app_lang"), so that the next start
// comes up in it. The translations themselves know nothing of the store (i18n/i18n.h).

#include "prefs_source.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class Preferences;

// Loads the catalogue and makes the language saved in `prefs` current; none saved (or no
// `prefs`) leaves English. Never fails.
QCoro::Task<> initI18n(Preferences *prefs, QString catalogPath = QStringLiteral(":/assets/i18n.json"));
// Makes `code` the current language (English for an unknown code) and saves it. Never fails.
QCoro::Task<> setLang(QString code, Preferences *prefs);

// The app root's keeper of the language: restores the saved one at start-up, then saves each
// language the learner picks for the rest of the run.
class SavedLanguage : public QObject {
    Q_OBJECT
public:
    explicit SavedLanguage(PrefsSource prefs, QObject *parent = nullptr);

    // The catalogue and the saved language; later changes are saved from then on.
    QCoro::Task<> restore(QString catalogPath = QStringLiteral(":/assets/i18n.json"));

private:
    QCoro::Task<> save(QString code);

    PrefsSource m_prefs;
};
