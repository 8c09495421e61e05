#include "net_pictures.h"

#include "net_picture_provider.h"
#include "pictures.h"

#include <QQmlEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

NetPictures *NetPictures::create(QQmlEngine *engine, QJSEngine *) {
    if (!engine->imageProvider(u"netpicture"_s)) {
        engine->addImageProvider(u"netpicture"_s, new NetPictureProvider);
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
