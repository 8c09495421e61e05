#pragma once

// What the family pages work with: the family's registry, this app's updates and what the app
// itself knows of the learner's profile. Made once by the app root and handed to QML by AppState.

#include "family/vesk_profile.h"
#include "family/vesk_registry.h"
#include "updates/vesk_updates.h"

#include <QObject>
#include <functional>
#include <qqmlintegration.h>

class UrlLauncher;

class VeskFamily : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by the app root")
    Q_PROPERTY(VeskRegistry *registry READ registry CONSTANT)
    Q_PROPERTY(VeskUpdates *updates READ updates CONSTANT)
public:
    // `ownProfile` gives the profile values this app itself knows; they win over the shared
    // file's. None when not given.
    // `launcher` opens the sibling apps.
    VeskFamily(VeskRegistry *registry, VeskUpdates *updates, UrlLauncher *launcher,
               std::function<VeskProfile()> ownProfile = {}, QObject *parent = nullptr);

    VeskRegistry *registry() const { return m_registry; }
    VeskUpdates *updates() const { return m_updates; }
    UrlLauncher *launcher() const { return m_launcher; }
    VeskProfile ownProfile() const { return m_ownProfile ? m_ownProfile() : VeskProfile(); }

private:
    VeskRegistry *m_registry;
    VeskUpdates *m_updates;
    UrlLauncher *m_launcher;
    std::function<VeskProfile()> m_ownProfile;
};
