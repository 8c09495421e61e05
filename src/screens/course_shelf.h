#pragma once

#include "store/learning.h"
#include "store/pending.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

// The courses screen's catalogue: the list asked for last, the last finished one, which stays
// on screen while a reload runs, and the face they give. The screen says when to ask again
// and lays the cards out.
class CourseShelf : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    // The catalogue asked for last; only reload() replaces it.
    Q_PROPERTY(Pending *pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY faceChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged)
    // The learner's courses (CourseCard) while the phase is Courses, else none.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY faceChanged)
    // A pulled refresh runs: the ring at the top turns until its catalogue is in.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    enum class Phase { Loading, Error, Empty, Courses };
    Q_ENUM(Phase)

    explicit CourseShelf(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    Pending *pending() const { return m_pending; }
    Phase phase() const;
    QString errorText() const;
    QVariantList cards() const;
    bool refreshing() const { return m_refreshing; }

    // Asks for the catalogue again; the one on screen stays until the answer is in.
    Q_INVOKABLE void reload();
    // Pull to refresh: a reload with the ring turning.
    Q_INVOKABLE void pull();
    // "Try again": the error face goes for the progress indicator while the catalogue is asked for.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void learningChanged();
    void pendingChanged();
    void faceChanged();
    void textsChanged();
    void refreshingChanged();

private:
    // What the screen shows: the last finished catalogue while a reload runs, else the newest.
    Pending *face() const;
    void take(Pending *pending);
    void setRefreshing(bool refreshing);
    // Deletes `pending` once neither the newest nor the one shown.
    void release(Pending *pending);

    QPointer<Learning> m_learning;
    Pending *m_pending = nullptr;
    Pending *m_shown = nullptr;
    bool m_refreshing = false;
};
