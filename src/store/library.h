#pragma once

#include "api/api.h"
#include "api/models.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <optional>

class OnlineState;
class Outbox;
class Session;

// What the learner reads: the catalogue, outlines and lessons, and the offline packs of whole
// courses. The service first, the device's copies when the network is away; a refusal by the
// service is never answered from the device. What waits in the outbox shows as done already.
class Library : public QObject {
    Q_OBJECT

public:
    Library(Api *api, Session *session, Outbox *outbox, OnlineState *online, QObject *parent = nullptr);

    // A read from the service, its reply kept on the device as `cacheKey` for when the network
    // is away.
    QCoro::Task<QJsonObject> fetch(QString path, QString cacheKey);
    QCoro::Task<QList<CourseCard>> courses();
    QCoro::Task<Outline> outline(int courseId);
    QCoro::Task<Lesson> lesson(int lessonId, int courseId);
    QCoro::Task<> chooseTrack(int courseId, QString track);
    QCoro::Task<int> saveForOffline(int courseId);
    QCoro::Task<> removeOffline(int courseId);
    [[nodiscard]] QCoro::Task<std::optional<QString>> savedAt(int courseId);

Q_SIGNALS:
    // A course's offline pack was saved or removed.
    void changed();

private:
    // A stored JSON object, or nullopt when absent, malformed or unreadable.
    QCoro::Task<std::optional<QJsonObject>> saved(QString key);
    // The lesson as the learner left it: the answers queued on the device over the service's.
    void overlayWorksheet(QJsonObject &lesson, int lessonId) const;

    Api *m_api;
    Session *m_session;
    Outbox *m_outbox;
    OnlineState *m_online;
};
