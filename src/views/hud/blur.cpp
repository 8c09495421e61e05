/*
 * Blurs an image in place with three box passes, each run along the rows into a buffer and then
 * down the columns back into the image. A running sum keeps the cost per pixel the same for any
 * radius. sigmaForBlurRadius() turns a shadow's blur radius into the sigma that gaussianBlur()
 * takes.
 */
#include "blur.h"

#include <QtMath>
#include <array>
#include <vector>

qreal sigmaForBlurRadius(qreal radius) {
    return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

namespace {
// Box widths whose three passes approximate a gaussian of this sigma.
std::array<int, 3> boxes(qreal sigma) {
    const int n = 3;
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    // Widths must be odd so that a box has a middle pixel and the picture does not shift.
    if (wl % 2 == 0) {
        --wl;
    }
    const int wu = wl + 2;
    const qreal mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    // The first m passes use the narrow box. For sigma 2 the ideal width is 4.12, so the widths
    // are 3 and 5; mIdeal is 1.5, m is 2, and the passes are 3, 3 and 5.
    const int m = qRound(mIdeal);
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) {
        sizes[size_t(i)] = i < m ? wl : wu;
    }
    return sizes;
}

// One box pass over `count` pixels, four channels, radius r; outside counts as transparent.
void boxLine(const quint32 *src, int srcStride, quint32 *dst, int dstStride, int count, int r) {
    const int width = 2 * r + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](quint32 px, int sign) {
        sum[0] += sign * int(px & 0xff);
        sum[1] += sign * int((px >> 8) & 0xff);
        sum[2] += sign * int((px >> 16) & 0xff);
        sum[3] += sign * int((px >> 24) & 0xff);
    };
    // Only the first r pixels go in here; the main loop adds pixel i + r before it writes pixel i.
    for (int i = 0; i < qMin(r, count); ++i) {
        add(src[i * srcStride], 1);
    }
    for (int i = 0; i < count; ++i) {
        const int in = i + r;
        const int out = i - r - 1;
        if (in < count) {
            add(src[in * srcStride], 1);
        }
        // The pixel leaving the window is read from the source again, so source and destination
        // must not overlap.
        if (out >= 0) {
            add(src[out * srcStride], -1);
        }
        dst[i * dstStride] = quint32(sum[0] / width) | (quint32(sum[1] / width) << 8) |
                             (quint32(sum[2] / width) << 16) | (quint32(sum[3] / width) << 24);
    }
}
} // namespace

void gaussianBlur(QImage &image, qreal sigma) {
    if (sigma < 0.5 || image.isNull()) {
        return;
    }
    // Averaging needs premultiplied colour, and the cast below needs 32 bits per pixel.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<quint32> tmp(size_t(w) * size_t(h));
    auto *pixels = reinterpret_cast<quint32 *>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    for (int box : boxes(sigma)) {
        const int r = (box - 1) / 2;
        if (r <= 0) {
            continue;
        }
        for (int y = 0; y < h; ++y) {
            boxLine(pixels + y * stride, 1, tmp.data() + size_t(y) * w, 1, w, r);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(tmp.data() + x, w, pixels + x, stride, h, r);
        }
    }
}
