/*
 * Turns one section of lessons into the texts and row maps that a view binds to. Setting a section
 * caches its lesson list, the done count and the all-plan flag; the getters build their strings
 * from these on each read. Because no translated text is stored, a language change only has to
 * emit the same signal for bindings to read everything again.
 */
#include "section_rows.h"

#include "i18n/i18n.h"
#include "utils/dates.h"

#include <algorithm>

using namespace Qt::StringLiterals;

SectionRows::SectionRows(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &SectionRows::changed);
}

void SectionRows::setSection(const Section &section) {
    // Empty JSON never counts as unchanged, so setting an empty section still resets the counts
    // and notifies.
    if (section.json == m_section.json && !m_section.json.isEmpty()) {
        return;
    }
    m_section = section;
    m_lessons = section.lessons();
    m_done = std::count_if(m_lessons.cbegin(), m_lessons.cend(), [](const LessonRef &l) { return l.done(); });
    // all_of is true for an empty list, so without the isEmpty check a section with no lessons
    // would count as wholly plan-locked.
    m_allPlan =
        !m_lessons.isEmpty() && std::all_of(m_lessons.cbegin(), m_lessons.cend(),
                                            [](const LessonRef &l) { return l.locked() == u"plan"_s; });
    Q_EMIT changed();
}

QString SectionRows::title() const {
    const QString title = m_section.title();
    return title.isEmpty() ? t(u"Lessons"_s) : title;
}

QString SectionRows::subtitle() const {
    const std::optional<QString> upgrade = m_section.upgrade();
    // A plan-locked section without an upgrade text falls through to the count, such as "0 / 5
    // done".
    if (m_allPlan && upgrade) {
        return u"🔒 "_s + *upgrade;
    }
    QString text =
        QString::number(m_done) + u" / "_s + QString::number(m_lessons.size()) + u' ' + t(u"done"_s);
    const std::optional<QString> track = m_section.trackLabel();
    if (track && m_section.track() != u"core"_s) {
        text += u" · "_s + *track;
    }
    return text;
}

QString SectionRows::glyph(const LessonRef &lesson) {
    // The lock is tested before done, here and in tone(), so a lesson that is both shows as locked
    // yet still adds to m_done.
    if (lesson.locked()) {
        return u"lock"_s;
    }
    if (lesson.done()) {
        return u"check_circle"_s;
    }
    const QString type = lesson.type();
    return type == u"video"_s   ? u"ondemand_video"_s
           : type == u"pdf"_s   ? u"picture_as_pdf"_s
           : type == u"image"_s ? u"image"_s
                                : u"article"_s;
}

QString SectionRows::tone(const LessonRef &lesson) {
    return lesson.locked() ? u"locked"_s : lesson.done() ? u"done"_s : u"type"_s;
}

QString SectionRows::rowSubtitle(const LessonRef &lesson) {
    // Only a "drip" lock shows a date; a lesson locked for another reason shows its minutes, or
    // nothing below 1.
    if (lesson.locked() == u"drip"_s) {
        // The date goes in after translation, so each language can place {date} where its grammar
        // needs it.
        return t(u"Opens on {date}"_s).replace(u"{date}"_s, plainDate(lesson.unlockOn()));
    }
    return lesson.minutes() >= 1 ? QString::number(lesson.minutes()) + u' ' + t(u"min"_s) : QString();
}

QString SectionRows::worksheetTip(const LessonRef &lesson) {
    if (!lesson.hasWorksheet()) {
        return {};
    }
    return lesson.worksheet() == u"done"_s ? t(u"Worksheet finished"_s) : t(u"Worksheet"_s);
}

QVariantList SectionRows::rows() const {
    QVariantList rows;
    rows.reserve(m_lessons.size());
    for (const LessonRef &lesson : m_lessons) {
        const QString worksheet = !lesson.hasWorksheet()            ? QString()
                                  : lesson.worksheet() == u"done"_s ? u"done"_s
                                                                    : u"open"_s;
        rows.append(QVariantMap{{u"lesson"_s, QVariant::fromValue(lesson)},
                                {u"title"_s, lesson.title()},
                                {u"locked"_s, lesson.locked().has_value()},
                                {u"glyph"_s, glyph(lesson)},
                                {u"tone"_s, tone(lesson)},
                                {u"subtitle"_s, rowSubtitle(lesson)},
                                {u"worksheet"_s, worksheet},
                                {u"worksheetTip"_s, worksheetTip(lesson)}});
    }
    return rows;
}
