#pragma once

#include "prefs_source.h"

#include <QString>
#include <memory>

class Preferences;

// The preference store of a run, made once by the app root: opened on first use (a file that is
// not a readable store is set aside for a fresh one) and kept until the root ends. A failed open
// is tried again by the next user. Every part that keeps something there is handed source().
class PreferenceFile {
public:
    explicit PreferenceFile(QString path);
    ~PreferenceFile();
    PreferenceFile(const PreferenceFile &) = delete;
    PreferenceFile &operator=(const PreferenceFile &) = delete;

    QCoro::Task<Preferences *> open();
    // Opens this file; valid while this object lives.
    PrefsSource source();

private:
    QString m_path;
    std::unique_ptr<Preferences> m_prefs;
};
