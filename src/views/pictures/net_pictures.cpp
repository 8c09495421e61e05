#include "net_pictures.h"

#include "app_state.h"
#include "net_picture_provider.h"
#include "pictures.h"
#include "qml_parts.h"

#include <QQmlEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

NetPictures *NetPictures::create(QQmlEngine *engine, QJSEngine *) {
    if (!engine->imageProvider(u"netpicture"_s)) {
        // Pictures are kept in the learner's preference store, the one the app state's store
        // uses; an engine without the app state keeps them in memory only.
        const AppState *state = QmlParts::find<AppState>(engine);
        engine->addImageProvider(
            u"netpicture"_s,
            new NetPictureProvider(state ? state->learning()->session().prefsSource() : PrefsSource()));
    }
    return new NetPictures(engine);
}

QString NetPictures::source(const QString &url) {
    if (url.isEmpty()) {
        return {};
    }
    return u"image://netpicture/"_s + QString::fromLatin1(QUrl::toPercentEncoding(url));
}

bool NetPictures::isSvg(const QString &url) {
    return Pictures::_svg(url);
}

bool NetPictures::isLoaded(const QString &url) {
    return Pictures::cached(url).has_value();
}
