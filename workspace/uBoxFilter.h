#pragma once
// The box-filter rescale of the page images (result pages, thumbnails): the pixels of
// FreeImage_Rescale with FILTER_BOX, made several times faster.
//
// FreeImage's box filter averages, for each output pixel, the source pixels whose centres lie
// within half an output pixel of its centre: first along the rows into an 8-bit bitmap of the
// new width, then along the columns (in FreeImage's bottom-up row order), each average rounded
// half up. Here the same windows are summed in integers and divided through a table; an average
// that lands exactly on a half is recomputed with FreeImage's double-precision weights, so that
// every pixel is the same as FreeImage's.

#include <FreeImage.h>

#include "FreeImageQt.h"

// FreeImage_Rescale(dib, width, height, FILTER_BOX), with the same pixels, resolution and
// metadata. 24- and 32-bit bitmaps and 8-bit grey ones (a palette from black to white) are
// scaled here; any other bitmap goes to FreeImage_Rescale itself. Empty for a null bitmap or a
// size that is not positive. Safe on any thread.
TFreeImageBitmap RescaleBox(FIBITMAP* dib, int width, int height);
