#pragma once

#include <QObject>
#include <qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

// The lesson text size, shared by every lesson screen for the run of the app (not stored):
// 0.8 to 1.8 in steps of 0.1. Kept in tenths, so that steps add up exactly. One per run, made by
// the app root; QML gets it from its engine.
class LessonText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool canShrink READ canShrink NOTIFY textScaleChanged)
    Q_PROPERTY(bool canGrow READ canGrow NOTIFY textScaleChanged)

public:
    static constexpr int kMinTenths = 8;
    static constexpr int kMaxTenths = 18;
    static constexpr int kStartTenths = 10;

    // Not default-constructible: QML would then make its own with `new` and never call create().
    explicit LessonText(QObject *parent) : QObject(parent) {}
    static LessonText *create(QQmlEngine *qml, QJSEngine *);

    qreal textScale() const { return m_tenths / 10.0; }
    int tenths() const { return m_tenths; }
    bool canShrink() const { return m_tenths > kMinTenths; }
    bool canGrow() const { return m_tenths < kMaxTenths; }

    Q_INVOKABLE void smaller();
    Q_INVOKABLE void larger();
    // For tests: back to the size a run starts with.
    void reset();

Q_SIGNALS:
    void textScaleChanged();

private:
    void setTenths(int tenths);

    int m_tenths = kStartTenths;
};
