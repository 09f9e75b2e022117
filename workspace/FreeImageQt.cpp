/*
 * Converts between FreeImage bitmaps and QImages, opens multi-page files, finds file types, saves
 * bitmaps to memory and quiets libtiff's noise. FreeImage keeps rows bottom-up, so every
 * conversion reverses the row order. Bitmaps whose rows already have a QImage layout are copied
 * row by row or, when the bitmap is handed over, wrapped in place after a flip. Other layouts are
 * converted first. Each TIFF open, load or save first installs the libtiff handlers through
 * SilenceTiffWarnings, once per process.
 */
#include "FreeImageQt.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

// libtiff, which FreeImage links, has no development header on this machine: these are its two
// handler setters.
extern "C" {
using TIFFErrorHandler = void (*)(const char*, const char*, va_list);
TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler);
TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler);
}

// The 24- and 32-bit row copies below rely on this order: a 24-bit FreeImage row then has the
// bytes of a Format_BGR888 row.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_GREEN == 1 && FI_RGBA_BLUE == 0 && FI_RGBA_ALPHA == 3,
              "FreeImage pixels are expected in BGRA byte order");

namespace {

// FreeImage's file functions take char paths, so names are passed in the local 8-bit encoding that
// QFile::encodeName gives.
QByteArray NativeName(const QString& fileName) {
  return QFile::encodeName(fileName);
}

// The error handler libtiff had before FilterTiffError was installed. Messages that are not
// filtered out are passed on to it.
TIFFErrorHandler PreviousTiffErrorHandler = nullptr;

// Installed as libtiff's warning handler: every warning is dropped.
void DropTiffWarning(const char*, const char*, va_list) {}

// libtiff reports the EXIF and GPS tags it has no field description for as an "Internal error"
// of TIFFFieldWithTag, dozens per page; they do not stop the decoding.
void FilterTiffError(const char* module, const char* fmt, va_list ap) {
  // The test is on the format string, not on the formatted message, and needs both pointers
  // non-null before strcmp and strstr.
  if (module && fmt && std::strcmp(module, "TIFFFieldWithTag") == 0 &&
      std::strstr(fmt, "unknown tag"))
    return;
  if (PreviousTiffErrorHandler) {
    PreviousTiffErrorHandler(module, fmt, ap);
    return;
  }
  // With no previous handler, the message is printed to stderr as "module: message.".
  if (module) std::fprintf(stderr, "%s: ", module);
  std::vfprintf(stderr, fmt, ap);
  std::fprintf(stderr, ".\n");
}

// Bytes of one row's pixels (without the padding at the end).
int RowBytes(int width, int bpp) {
  // A partial last byte counts as whole. For example, width 10 at 1 bpp gives (10 + 7) / 8 = 2
  // bytes, at 4 bpp 5 bytes and at 24 bpp 30 bytes.
  return (width * bpp + 7) / 8;
}

// The colour table is opaque (qRgb sets alpha 255) and drops rgbReserved. A bitmap without a
// palette gives an empty list.
QList<QRgb> PaletteOf(FIBITMAP* dib) {
  QList<QRgb> table;
  const RGBQUAD* pal = FreeImage_GetPalette(dib);
  const unsigned n = FreeImage_GetColorsUsed(dib);
  if (!pal) return table;
  table.reserve(n);
  for (unsigned i = 0; i < n; ++i)
    table.append(qRgb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue));
  return table;
}

// Only positive values are copied, so an image keeps its own resolution when the bitmap stores
// none.
void CopyResolution(FIBITMAP* dib, QImage& image) {
  const unsigned x = FreeImage_GetDotsPerMeterX(dib), y = FreeImage_GetDotsPerMeterY(dib);
  if (x > 0) image.setDotsPerMeterX(int(x));
  if (y > 0) image.setDotsPerMeterY(int(y));
}

bool HasMasks(FIBITMAP* dib, unsigned red, unsigned green, unsigned blue) {
  return FreeImage_GetRedMask(dib) == red && FreeImage_GetGreenMask(dib) == green &&
         FreeImage_GetBlueMask(dib) == blue;
}

// The QImage format that holds a standard bitmap's rows as they are; Format_Invalid where the
// rows must be converted (4 bits, 16 bits of other masks) or the bitmap is not standard.
QImage::Format SameRowsFormat(FIBITMAP* dib) {
  if (FreeImage_GetImageType(dib) != FIT_BITMAP || !FreeImage_HasPixels(dib))
    return QImage::Format_Invalid;
  switch (FreeImage_GetBPP(dib)) {
    case 1:
      return QImage::Format_Mono;
    case 8:
      return QImage::Format_Indexed8;
    case 16:
      // 16-bit rows map directly only for the exact 565 or 555 masks. Any other masks give
      // Format_Invalid, and the caller converts such rows to 24 bits.
      if (HasMasks(dib, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK))
        return QImage::Format_RGB16;
      if (HasMasks(dib, FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK))
        return QImage::Format_RGB555;
      return QImage::Format_Invalid;
    case 24:
      return QImage::Format_BGR888;
    case 32:
      return QImage::Format_ARGB32;
    default:
      return QImage::Format_Invalid;
  }
}

// Swaps the rows of a bitmap top to bottom in place, a part of a row at a time.
void FlipRows(FIBITMAP* dib) {
  const unsigned h = FreeImage_GetHeight(dib), pitch = FreeImage_GetPitch(dib);
  BYTE* bits = FreeImage_GetBits(dib);
  std::array<BYTE, 4096> part;
  for (unsigned y = 0; y < h / 2; ++y) {
    BYTE* top = bits + size_t(y) * pitch;
    BYTE* bottom = bits + size_t(h - 1 - y) * pitch;
    for (unsigned x = 0; x < pitch; x += unsigned(part.size())) {
      const size_t n = std::min<size_t>(part.size(), pitch - x);
      std::memcpy(part.data(), top + x, n);
      std::memcpy(top + x, bottom + x, n);
      std::memcpy(bottom + x, part.data(), n);
    }
  }
}

// The cleanup function a wrapping QImage calls when it releases the bitmap's pixel memory.
void UnloadBitmap(void* dib) {
  FreeImage_Unload(static_cast<FIBITMAP*>(dib));
}

}  // namespace

bool TFreeImageMultiPage::Open(const QString& fileName, FREE_IMAGE_FORMAT fif, bool readOnly,
                               bool keepCacheInMemory, int flags) {
  // Any file already open is closed first, so one object holds at most one handle.
  Close();
  if (fif == FIF_TIFF) SilenceTiffWarnings();
  FHandle =
      FreeImage_OpenMultiBitmap(fif, NativeName(fileName).constData(), FALSE,
                                readOnly ? TRUE : FALSE, keepCacheInMemory ? TRUE : FALSE, flags);
  return FHandle != nullptr;
}

void TFreeImageMultiPage::Close() {
  if (FHandle) FreeImage_CloseMultiBitmap(FHandle, 0);
  FHandle = nullptr;
}

int TFreeImageMultiPage::PageCount() const {
  return FHandle ? FreeImage_GetPageCount(FHandle) : 0;
}

TFreeImageMultiPage::TLockedPage TFreeImageMultiPage::LockPage(int index) const {
  // With no file or an index outside 0 .. PageCount() - 1, FreeImage_LockPage is not called and
  // the result holds a null page.
  if (!FHandle || index < 0 || index >= PageCount()) return TLockedPage(FHandle, nullptr);
  return TLockedPage(FHandle, FreeImage_LockPage(FHandle, index));
}

FREE_IMAGE_FORMAT FileTypeByContent(const QString& fileName) {
  return FreeImage_GetFileType(NativeName(fileName).constData(), 0);
}

FREE_IMAGE_FORMAT FileTypeByContentOrName(const QString& fileName) {
  // The content decides first. The extension is the fallback only when the content is not
  // recognised.
  FREE_IMAGE_FORMAT fif = FileTypeByContent(fileName);
  if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(NativeName(fileName).constData());
  return fif;
}

TFreeImageBitmap LoadFreeImage(const QString& fileName, FREE_IMAGE_FORMAT fif, int flags) {
  // An unknown type, or one FreeImage cannot read, returns an empty bitmap without opening the
  // file.
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return {};
  if (fif == FIF_TIFF) SilenceTiffWarnings();
  return TFreeImageBitmap(FreeImage_Load(fif, NativeName(fileName).constData(), flags));
}

QImage FreeImageToQImage(FIBITMAP* dib) {
  if (!dib || FreeImage_GetImageType(dib) != FIT_BITMAP || !FreeImage_HasPixels(dib)) return {};
  const int w = int(FreeImage_GetWidth(dib)), h = int(FreeImage_GetHeight(dib));
  const int bpp = int(FreeImage_GetBPP(dib));
  // 4-bit rows are widened to one byte per pixel, so they go into Format_Indexed8.
  const QImage::Format format = bpp == 4 ? QImage::Format_Indexed8 : SameRowsFormat(dib);
  // 16-bit rows with other masks go through a 24-bit copy and the recursive call. The resolution
  // is then taken from the source bitmap.
  if (format == QImage::Format_Invalid && bpp == 16) {
    TFreeImageBitmap rgb(FreeImage_ConvertTo24Bits(dib));
    QImage image = FreeImageToQImage(rgb.get());
    CopyResolution(dib, image);
    return image;
  }
  if (format == QImage::Format_Invalid) return {};
  QImage image(w, h, format);
  if (image.isNull()) return {};
  // A palette is set for the 1, 4 and 8-bit formats.
  if (bpp <= 8) image.setColorTable(PaletteOf(dib));
  const int rowBytes = RowBytes(w, bpp);
  for (int y = 0; y < h; ++y) {
    // Image row y reads FreeImage scan line h - 1 - y, which turns the bottom-up rows top-down.
    const BYTE* src = FreeImage_GetScanLine(dib, h - 1 - y);
    uchar* dst = image.scanLine(y);
    if (bpp == 4) {
      // The high nibble is the left pixel. For example, the byte 0x3A gives the pixels 3 and then
      // 10.
      for (int x = 0; x < w; ++x) dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
    } else {
      // Only rowBytes are copied, so FreeImage's padding at the end of each row is left out.
      std::memcpy(dst, src, size_t(rowBytes));
    }
  }
  CopyResolution(dib, image);
  return image;
}

// Takes ownership of the bitmap. A layout that matches is wrapped without copying the pixels. Any
// other bitmap falls back to the copying overload and is released with dib.
QImage FreeImageToQImage(TFreeImageBitmap dib) {
  const QImage::Format format = dib ? SameRowsFormat(dib.get()) : QImage::Format_Invalid;
  if (format == QImage::Format_Invalid) return FreeImageToQImage(dib.get());
  FIBITMAP* raw = dib.get();
  QImage image(FreeImage_GetBits(raw), int(FreeImage_GetWidth(raw)), int(FreeImage_GetHeight(raw)),
               qsizetype(FreeImage_GetPitch(raw)), format, UnloadBitmap, raw);
  // If the wrap fails, dib still owns the bitmap and frees it.
  if (image.isNull()) return {};
  dib.release();  // freed by the image from here on
  // The image shares these bits, so flipping the bitmap's rows turns the image upright.
  FlipRows(raw);
  if (FreeImage_GetBPP(raw) <= 8) image.setColorTable(PaletteOf(raw));
  CopyResolution(raw, image);
  return image;
}

// Formats with a matching FreeImage layout keep their rows. MonoLSB becomes Mono, whose most
// significant bit comes first as in FreeImage's 1-bit rows. RGB888 swaps red and blue per pixel.
// Any other format becomes ARGB32 with alpha or BGR888 without it.
TFreeImageBitmap QImageToFreeImage(const QImage& source) {
  if (source.isNull()) return {};
  QImage image = source;
  int bpp = 0;
  unsigned red = 0, green = 0, blue = 0;
  bool swapRedBlue = false, greyPalette = false;
  switch (image.format()) {
    case QImage::Format_MonoLSB:
      image = image.convertToFormat(QImage::Format_Mono);
      [[fallthrough]];
    case QImage::Format_Mono:
      bpp = 1;
      break;
    case QImage::Format_Indexed8:
      bpp = 8;
      break;
    case QImage::Format_Grayscale8:
      bpp = 8;
      // Format_Grayscale8 has no colour table, so the palette written is a grey ramp with entry i
      // = (i, i, i).
      greyPalette = true;
      break;
    case QImage::Format_RGB16:
      bpp = 16;
      red = FI16_565_RED_MASK, green = FI16_565_GREEN_MASK, blue = FI16_565_BLUE_MASK;
      break;
    case QImage::Format_RGB555:
      bpp = 16;
      red = FI16_555_RED_MASK, green = FI16_555_GREEN_MASK, blue = FI16_555_BLUE_MASK;
      break;
    case QImage::Format_RGB888:
      swapRedBlue = true;
      [[fallthrough]];
    case QImage::Format_BGR888:
      bpp = 24;
      break;
    case QImage::Format_ARGB32:
      bpp = 32;
      break;
    default:
      if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        bpp = 32;
      } else {
        image = image.convertToFormat(QImage::Format_BGR888);
        bpp = 24;
      }
      break;
  }
  const int w = image.width(), h = image.height();
  // The masks matter only at 16 bits; they are 0 for the other depths.
  TFreeImageBitmap dib(FreeImage_Allocate(w, h, bpp, red, green, blue));
  if (!dib) return {};
  if (bpp <= 8) {
    RGBQUAD* pal = FreeImage_GetPalette(dib.get());
    const int n = int(FreeImage_GetColorsUsed(dib.get()));
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < n; ++i) {
      // Palette entries beyond the Qt colour table become black.
      const QRgb c = greyPalette ? qRgb(i, i, i) : (i < table.size() ? table[i] : qRgb(0, 0, 0));
      pal[i].rgbRed = BYTE(qRed(c));
      pal[i].rgbGreen = BYTE(qGreen(c));
      pal[i].rgbBlue = BYTE(qBlue(c));
      pal[i].rgbReserved = 0;
    }
  }
  const int rowBytes = RowBytes(w, bpp);
  for (int y = 0; y < h; ++y) {
    const uchar* src = image.constScanLine(y);
    // Image row y goes to scan line h - 1 - y, which restores FreeImage's bottom-up order.
    BYTE* dst = FreeImage_GetScanLine(dib.get(), h - 1 - y);
    if (swapRedBlue) {
      for (int x = 0; x < w; ++x, src += 3, dst += 3) {
        dst[FI_RGBA_RED] = src[0];
        dst[FI_RGBA_GREEN] = src[1];
        dst[FI_RGBA_BLUE] = src[2];
      }
    } else {
      std::memcpy(dst, src, size_t(rowBytes));
    }
  }
  if (image.dotsPerMeterX() > 0)
    FreeImage_SetDotsPerMeterX(dib.get(), unsigned(image.dotsPerMeterX()));
  if (image.dotsPerMeterY() > 0)
    FreeImage_SetDotsPerMeterY(dib.get(), unsigned(image.dotsPerMeterY()));
  return dib;
}

// False for a null bitmap or one without a palette. Otherwise true when every used entry has equal
// red, green and blue.
bool HasGreyPalette(FIBITMAP* dib) {
  const RGBQUAD* palette = dib ? FreeImage_GetPalette(dib) : nullptr;
  if (!palette) return false;
  for (unsigned i = 0; i < FreeImage_GetColorsUsed(dib); ++i)
    if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
      return false;
  return true;
}

// Returns an empty array for a null bitmap or any failed step. The bytes are copied out before the
// memory stream closes, because AcquireMemory points into the stream's own buffer.
QByteArray SaveToBytes(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, int flags) {
  if (!dib) return QByteArray();
  if (fif == FIF_TIFF) SilenceTiffWarnings();
  const std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> memory(FreeImage_OpenMemory(),
                                                                           FreeImage_CloseMemory);
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!memory || !FreeImage_SaveToMemory(fif, dib, memory.get(), flags) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size) || !data)
    return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void SilenceTiffWarnings() {
  static std::once_flag once;
  // call_once installs the handlers once, even with several threads. The previous error handler is
  // therefore saved only once and is never FilterTiffError itself.
  std::call_once(once, [] {
    TIFFSetWarningHandler(DropTiffWarning);
    PreviousTiffErrorHandler = TIFFSetErrorHandler(FilterTiffError);
  });
}
