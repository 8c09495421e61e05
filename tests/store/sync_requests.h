#pragma once

#include "scripted_server.h"

#include <QJsonDocument>
#include <QJsonObject>

// What a sync sent, as the store suites read it from the scripted service.
inline QJsonObject bodyOf(const ScriptedServer::Request &r) {
    return QJsonDocument::fromJson(r.body).object();
}

inline QList<ScriptedServer::Request> syncs(const ScriptedServer &server) {
    QList<ScriptedServer::Request> found;
    for (const auto &r : server.requests()) {
        if (r.path == "/api/v1/learning/sync") {
            found.append(r);
        }
    }
    return found;
}
