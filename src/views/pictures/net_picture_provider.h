#pragma once

#include "store/prefs_source.h"

#include <QQuickAsyncImageProvider>

// Serves "image://netpicture/<address>" from Pictures: raster images decoded, SVG drawings
// rendered at the size the Image asks for. A picture that cannot be had ends in an error,
// so the QML side shows its fall-back. Pictures are kept in the store `prefs` gives.
class NetPictureProvider : public QQuickAsyncImageProvider {
public:
    explicit NetPictureProvider(PrefsSource prefs) : m_prefs(std::move(prefs)) {}

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The image for bytes of `url`; a null image when they cannot be decoded or rendered.
    static QImage decode(const QString &url, const QByteArray &bytes, const QSize &requestedSize);

private:
    PrefsSource m_prefs;
};
