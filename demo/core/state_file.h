#pragma once

#include <QString>
#include <utility>

class SessionBook;

// The learners' state kept in one JSON file, so what they did survives a
// restart of the demo: {"version": 1, "learners": {"<learner id>": state}}.
// The file is replaced whole on every save, through a temporary file and a
// rename, so a crash leaves the old state or the new one, never half of it.
class StateFile {
public:
    explicit StateFile(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }

    // Puts the saved state of each known learner into its session. A missing
    // file is a fresh start and no problem; a file that cannot be read or is
    // not a state file leaves every session as it was and returns why.
    [[nodiscard]] QString load(SessionBook &sessions) const;
    // Empty on success, else why the file could not be written.
    [[nodiscard]] QString save(const SessionBook &sessions) const;

private:
    QString m_path;
};
