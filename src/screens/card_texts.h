#pragma once

#include "api/models.h"

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// What a course card says about where the learner stands: the progress line, the next step
// on its tile and the label of the course header's main button. The texts follow the language.
class CardTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CourseCard card READ card WRITE setCard NOTIFY changed)
    Q_PROPERTY(QString progress READ progressText NOTIFY changed)
    Q_PROPERTY(QString action READ actionText NOTIFY changed)
    Q_PROPERTY(QString start READ startText NOTIFY changed)

public:
    explicit CardTexts(QObject *parent = nullptr);

    const CourseCard &card() const { return m_card; }
    void setCard(const CourseCard &card);
    QString progressText() const { return progress(m_card); }
    QString actionText() const { return action(m_card); }
    QString startText() const { return start(m_card); }

    // "4 / 10 lessons · 40%"
    static QString progress(const CourseCard &card);
    // The tile's next step: a certificate first, then by the percentage.
    static QString action(const CourseCard &card);
    // "Continue" once anything is done, else "Start learning".
    static QString start(const CourseCard &card);

Q_SIGNALS:
    void changed();

private:
    CourseCard m_card;
};
