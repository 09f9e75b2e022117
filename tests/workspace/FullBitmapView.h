#pragma once
// The page view's pixels made the way the view made them when it held its whole display: the
// page rendered at the zoom into one bitmap, turned, shaded, watermarked and adjusted as a
// whole. The tests compare what the view now paints against it; the benchmarks time it.

#include <QImage>

#include "ImageContaner.h"

// The whole display of the view's fields (file, page, zoom, rotation, crop cell, shading,
// watermark, brightness, contrast and split mode) for a page of Width x Height pixels at Dpi.
QImage FullBitmapDisplay(const TViewImageContaner& View, int32_t Width, int32_t Height,
                         int32_t Dpi);
// The same display adjusted again from its unadjusted page (what each refresh did).
void FullBitmapRefresh(const TViewImageContaner& View, const QImage& Unadjusted, QImage& Display);
// The view's client as it was painted from the whole display: white, the display at the page's
// origin, the page border and the crop frame with its handles in XOR.
QImage FullBitmapClient(TViewImageContaner& View, const QImage& Display, QImage::Format Format);
