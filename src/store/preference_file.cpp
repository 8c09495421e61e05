/*
 * Opens the store at the first request and hands each later caller the same pointer, which this
 * object owns.
 */
#include "preference_file.h"

#include "preferences.h"

PreferenceFile::PreferenceFile(QString path) : m_path(std::move(path)) {}

PreferenceFile::~PreferenceFile() = default;

QCoro::Task<Preferences *> PreferenceFile::open() {
    if (!m_prefs) {
        m_prefs = Preferences::openOrRecover(m_path);
    }
    co_return m_prefs.get();
}

PrefsSource PreferenceFile::source() {
    return [this] { return open(); };
}
