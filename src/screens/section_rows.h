#pragma once

#include "api/models.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

// How one section of an outline shows: its title and subtitle, whether it starts folded, and
// one row per lesson (icon, tone, subtitle, worksheet mark). The section block lays these out;
// the texts follow the language.
class SectionRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Section section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool allPlan READ allPlan NOTIFY changed)
    Q_PROPERTY(bool startsExpanded READ startsExpanded NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // One map per lesson: lesson (the LessonRef), title, locked, glyph (an icon's file name
    // without ".svg"), tone ("locked", "done" or "type"), subtitle, worksheet ("", "open" or
    // "done"), worksheetTip.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit SectionRows(QObject *parent = nullptr);

    const Section &section() const { return m_section; }
    void setSection(const Section &section);

    QString title() const;
    QString subtitle() const;
    bool allPlan() const { return m_allPlan; }
    // A finished section, or one wholly outside the plan, starts folded.
    bool startsExpanded() const { return !m_allPlan && m_done < m_lessons.size(); }
    int count() const { return int(m_lessons.size()); }
    QVariantList rows() const;

    static QString glyph(const LessonRef &lesson);
    static QString tone(const LessonRef &lesson);
    static QString rowSubtitle(const LessonRef &lesson);
    static QString worksheetTip(const LessonRef &lesson);

Q_SIGNALS:
    void changed();

private:
    Section m_section;
    QList<LessonRef> m_lessons;
    qsizetype m_done = 0;
    bool m_allPlan = false;
};
