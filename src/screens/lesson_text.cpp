#include "lesson_text.h"

#include <QQmlEngine>
#include <algorithm>

LessonText *LessonText::instance() {
    static LessonText *text = new LessonText;
    return text;
}

LessonText *LessonText::create(QQmlEngine *, QJSEngine *) {
    // One size for the run, whichever engine asks.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void LessonText::smaller() {
    setTenths(m_tenths - 1);
}

void LessonText::larger() {
    setTenths(m_tenths + 1);
}

void LessonText::reset() {
    setTenths(kStartTenths);
}

void LessonText::setTenths(int tenths) {
    tenths = std::clamp(tenths, kMinTenths, kMaxTenths);
    if (tenths != m_tenths) {
        m_tenths = tenths;
        Q_EMIT textScaleChanged();
    }
}
