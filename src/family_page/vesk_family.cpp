/*
 * Keeps the registry, updates and launcher as plain pointers it never deletes, and moves the
 * profile callback into a member.
 */
#include "vesk_family.h"

#include "family/vesk_registry.h"
#include "updates/vesk_updates.h"

VeskFamily::VeskFamily(VeskRegistry *registry, VeskUpdates *updates, UrlLauncher *launcher,
                       std::function<VeskProfile()> ownProfile, QObject *parent)
    : QObject(parent), m_registry(registry), m_updates(updates), m_launcher(launcher),
      m_ownProfile(std::move(ownProfile)) {}
