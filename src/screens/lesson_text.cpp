/*
 * Moves the lesson text size in whole tenths, clamped in setTenths(): at 18, larger() asks for 19,
 * gets 18 again and emits no signal.
 */
#include "lesson_text.h"

#include "qml_parts.h"

#include <algorithm>

LessonText *LessonText::create(QQmlEngine *qml, QJSEngine *) {
    return QmlParts::take<LessonText>(qml);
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
