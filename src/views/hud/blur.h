#pragma once

#include <QImage>

// Gaussian blur of a premultiplied ARGB image in place, approximated by three box blurs.
// Pixels outside the image count as transparent.
void gaussianBlur(QImage &image, qreal sigma);

// The blur sigma of a shadow with this blur radius (the usual radius-to-sigma rule).
qreal sigmaForBlurRadius(qreal radius);
