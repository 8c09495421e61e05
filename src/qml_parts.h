#pragma once

#include <QQmlEngine>
#include <QVariant>

// How the app root hands its objects to the QML singletons without a global: each is given to
// the engine before it loads the interface, and the singleton's create() takes it from there.
// A test gives its own to its own engine the same way.
namespace QmlParts {

template <typename T> void give(QQmlEngine &engine, T *object) {
    engine.setProperty(T::staticMetaObject.className(), QVariant::fromValue(static_cast<QObject *>(object)));
}

// The object given to `engine`, null when none was; it stays its giver's.
template <typename T> T *find(QQmlEngine *engine) {
    if (!engine) {
        return nullptr;
    }
    auto *object =
        qobject_cast<T *>(engine->property(T::staticMetaObject.className()).template value<QObject *>());
    if (object) {
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    }
    return object;
}

// The object given to `engine`; it stays its giver's. None given is a fault of the program.
template <typename T> T *take(QQmlEngine *engine) {
    const char *name = T::staticMetaObject.className();
    auto *object = qobject_cast<T *>(engine->property(name).template value<QObject *>());
    if (!object) {
        qFatal("%s was not given to this QML engine before it loaded the interface", name);
    }
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

} // namespace QmlParts
