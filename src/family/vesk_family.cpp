/*
 * Keeps the pointers it is given and holds the app's own profile as a function, not a fixed value.
 */
#include "vesk_family.h"

#include "updates/vesk_updates.h"
#include "vesk_registry.h"

VeskFamily::VeskFamily(VeskRegistry *registry, VeskUpdates *updates, UrlLauncher *launcher,
                       std::function<VeskProfile()> ownProfile, QObject *parent)
    : QObject(parent), m_registry(registry), m_updates(updates), m_launcher(launcher),
      m_ownProfile(std::move(ownProfile)) {}
