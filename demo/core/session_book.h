#pragma once

#include "session.h"

#include <QString>
#include <memory>
#include <vector>

class SampleData;

// The sessions of all sample learners, found by their fixed bearer token.
// Sign-in hands out that same token, so tests may use it without signing in.
class SessionBook {
public:
    void load(const SampleData &data);

    Session *byToken(const QString &token) const;
    const std::vector<std::unique_ptr<Session>> &all() const { return m_sessions; }

private:
    std::vector<std::unique_ptr<Session>> m_sessions;
};
