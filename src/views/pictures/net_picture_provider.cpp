/*
 * Answers image requests asynchronously: each one gets a `PictureResponse` that moves itself to
 * the main thread, awaits the bytes from `Pictures::load` and has `decode` turn them into an
 * image. The response reports completion in the same way for success and failure, and the error
 * text tells them apart.
 */
#include "net_picture_provider.h"

#include "pictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QUrl>

namespace {
class PictureResponse : public QQuickImageResponse {
public:
    PictureResponse(QString url, QSize size, PrefsSource prefs)
        : m_url(std::move(url)), m_size(size), m_prefs(std::move(prefs)) {
        // The loader uses the app's network and store, which live on the main thread.
        moveToThread(QCoreApplication::instance()->thread());
        // Queued, so the load starts from the main thread's event loop and not on the thread that
        // runs this constructor.
        QMetaObject::invokeMethod(
            this, [this] { start(this); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

private:
    // The response may be deleted while the load is pending. The QPointer then turns null, which
    // is why it is checked after the await before any member is touched.
    static QCoro::Task<> start(QPointer<PictureResponse> self) {
        const QString url = self->m_url;
        QCoro::Task<std::optional<QByteArray>> loading = Pictures::load(url, self->m_prefs);
        const auto bytes = co_await std::move(loading);
        if (!self) {
            co_return;
        }
        if (bytes) {
            self->m_image = NetPictureProvider::decode(url, *bytes, self->m_size);
        }
        // Covers both missing bytes and bytes that could not be decoded.
        if (self->m_image.isNull()) {
            self->m_error = QStringLiteral("picture unavailable");
        }
        // Sent on failure too; without it the requesting Image would stay in its loading state.
        Q_EMIT self->finished();
    }

    QString m_url;
    QSize m_size;
    PrefsSource m_prefs;
    QImage m_image;
    QString m_error;
};
} // namespace

QQuickImageResponse *NetPictureProvider::requestImageResponse(const QString &id, const QSize &requestedSize) {
    return new PictureResponse(QUrl::fromPercentEncoding(id.toUtf8()), requestedSize, m_prefs);
}

QImage NetPictureProvider::decode(const QString &url, const QByteArray &bytes, const QSize &requestedSize) {
    // Raster pictures keep their own size; `requestedSize` only affects SVG drawings.
    if (!Pictures::_svg(url)) {
        return QImage::fromData(bytes);
    }
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) {
        return {};
    }
    QSize size = renderer.defaultSize();
    // The fallback also keeps the divisions below away from zero.
    if (size.isEmpty()) {
        size = QSize(640, 280);
    }
    // Drawn at the size asked for, so the drawing stays sharp at any scale.
    const int w = requestedSize.width();
    const int h = requestedSize.height();
    if (w > 0 && h > 0) {
        // Covers the requested size and may exceed it on one side: 640 x 280 asked for at 100 x
        // 100 becomes 228 x 100.
        size.scale(requestedSize, Qt::KeepAspectRatioByExpanding);
    } else if (w > 0) {
        // With only a width given, the height follows the proportions: 320 gives 320 * 280 / 640 =
        // 140. The minimum of 1 keeps a very flat drawing from rounding down to an empty image.
        size = QSize(w, qMax(1, w * size.height() / size.width()));
    } else if (h > 0) {
        size = QSize(qMax(1, h * size.width() / size.height()), h);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}
