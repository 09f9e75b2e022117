#include "uPageFile.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>
#include <new>

#include "CustomTypes.h"

namespace {

// What a header tells about the page.
struct THeader {
  int64_t Width = 0;
  int64_t Height = 0;
  FREE_IMAGE_TYPE Type = FIT_UNKNOWN;
  unsigned DotsPerMetreX = 0;
};

THeader HeaderOf(FIBITMAP* dib) {
  return {FreeImage_GetWidth(dib), FreeImage_GetHeight(dib), FreeImage_GetImageType(dib),
          FreeImage_GetDotsPerMeterX(dib)};
}

// A page that was not decoded, of the given type.
TDecodedPage NotDecoded(FREE_IMAGE_FORMAT fif, TPageStatus status = TPageStatus::Unreadable) {
  TDecodedPage page;
  page.Format = fif;
  page.Status = status;
  return page;
}

// A copy of 8 bits per channel of a bitmap of another type (16 bits per channel, integers,
// floating point): 16-bit grey becomes 8-bit grey, 16-bit RGB(A) 24 (32) bits, the others are
// scaled linearly into 8 bits. Empty when FreeImage cannot convert it.
TFreeImageBitmap EightBitsPerChannel(FIBITMAP* dib) {
  TFreeImageBitmap out;
  switch (FreeImage_GetImageType(dib)) {
    case FIT_UINT16:
      out.reset(FreeImage_ConvertTo8Bits(dib));
      break;
    case FIT_RGB16:
      out.reset(FreeImage_ConvertTo24Bits(dib));
      break;
    case FIT_RGBA16:
      out.reset(FreeImage_ConvertTo32Bits(dib));
      break;
    default:
      out.reset(FreeImage_ConvertToStandardType(dib, TRUE));
      break;
  }
  if (out) {
    FreeImage_SetDotsPerMeterX(out.get(), FreeImage_GetDotsPerMeterX(dib));
    FreeImage_SetDotsPerMeterY(out.get(), FreeImage_GetDotsPerMeterY(dib));
  }
  return out;
}

// An uncompressed BMP whose file ends before its last row: FreeImage decodes it without a word,
// leaving the missing rows as they were allocated. Compressed BMPs and OS/2 headers are left to
// the decoder.
bool BmpCutShort(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(34);
  if (header.size() < 34) return false;
  const auto* h = reinterpret_cast<const uchar*>(header.constData());
  const int64_t offset = qFromLittleEndian<quint32>(h + 10);
  const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
  const int64_t width = qFromLittleEndian<qint32>(h + 18);
  const int64_t height = std::abs(int64_t(qFromLittleEndian<qint32>(h + 22)));
  const int64_t bitsPerPixel = qFromLittleEndian<quint16>(h + 28);
  const quint32 compression = qFromLittleEndian<quint32>(h + 30);
  constexpr quint32 kBiRgb = 0, kBiBitfields = 3;
  if (infoSize < 40 || (compression != kBiRgb && compression != kBiBitfields)) return false;
  if (width <= 0 || height <= 0) return false;
  // The last row's pixels must be there; its padding may be left out.
  const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  return file.size() < offset + rowBytes * (height - 1) + (width * bitsPerPixel + 7) / 8;
}

bool IsStandard(FIBITMAP* dib) {
  return FreeImage_GetImageType(dib) == FIT_BITMAP;
}

// c over white with coverage alpha (0 transparent to 255 opaque), rounded.
inline BYTE OverWhite(unsigned c, unsigned alpha) {
  return BYTE((c * alpha + 255 * (255 - alpha) + 127) / 255);
}

bool HasTranslucentPixel(FIBITMAP* dib) {
  const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* p = FreeImage_GetScanLine(dib, int(y));
    for (unsigned x = 0; x < w; ++x, p += 4)
      if (p[FI_RGBA_ALPHA] != 255) return true;
  }
  return false;
}

// A 32-bit page with pixels that are not opaque, as a 24-bit page on white; empty when every
// pixel is opaque.
TFreeImageBitmap OnWhite24(FIBITMAP* dib) {
  TFreeImageBitmap out;
  if (!HasTranslucentPixel(dib)) return out;
  const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
  out.reset(FreeImage_Allocate(int(w), int(h), 24));
  if (!out) throw std::bad_alloc();
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* in = FreeImage_GetScanLine(dib, int(y));
    BYTE* to = FreeImage_GetScanLine(out.get(), int(y));
    for (unsigned x = 0; x < w; ++x, in += 4, to += 3)
      for (int c = 0; c < 3; ++c) to[c] = OverWhite(in[c], in[FI_RGBA_ALPHA]);
  }
  FreeImage_SetDotsPerMeterX(out.get(), FreeImage_GetDotsPerMeterX(dib));
  FreeImage_SetDotsPerMeterY(out.get(), FreeImage_GetDotsPerMeterY(dib));
  return out;
}

// The transparent entries of a palette page blended onto white, in place; the page keeps its
// bit depth and no longer has a transparency table.
void PaletteOnWhite(FIBITMAP* dib) {
  const unsigned count = FreeImage_GetTransparencyCount(dib);
  const BYTE* alpha = FreeImage_GetTransparencyTable(dib);
  RGBQUAD* palette = FreeImage_GetPalette(dib);
  const unsigned colours = FreeImage_GetColorsUsed(dib);
  for (unsigned i = 0; palette && alpha && i < std::min(count, colours); ++i) {
    palette[i].rgbRed = OverWhite(palette[i].rgbRed, alpha[i]);
    palette[i].rgbGreen = OverWhite(palette[i].rgbGreen, alpha[i]);
    palette[i].rgbBlue = OverWhite(palette[i].rgbBlue, alpha[i]);
  }
  FreeImage_SetTransparencyTable(dib, nullptr, 0);
}

bool HasTransparentPalette(FIBITMAP* dib) {
  return FreeImage_GetBPP(dib) <= 8 && FreeImage_IsTransparent(dib) &&
         FreeImage_GetTransparencyCount(dib) > 0;
}

// Fills the page's size and resolution from a header; false (status TooLarge) above the limit.
bool Admit(TDecodedPage& page, const THeader& header) {
  page.Width = int32_t(std::min<int64_t>(header.Width, INT32_MAX));
  page.Height = int32_t(std::min<int64_t>(header.Height, INT32_MAX));
  if (!PageSizeAllowed(header.Width, header.Height)) {
    page.Status = TPageStatus::TooLarge;
    return false;
  }
  page.Dpi = ResolutionFromDotsPerMetre(page.Format, header.DotsPerMetreX);
  return true;
}

}  // namespace

bool PageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= MaxPageSide && height <= MaxPageSide &&
         width * height <= MaxPagePixels;
}

FIBITMAP* TDecodedPage::Bitmap() const {
  if (FOwned) return FOwned.get();
  if (FLocked) return FLocked->Get();
  return nullptr;
}

TPageFile::TPageFile(const QString& fileName, bool typeByNameToo)
    : TPageFile(fileName,
                typeByNameToo ? FileTypeByContentOrName(fileName) : FileTypeByContent(fileName)) {}

TPageFile::TPageFile(const QString& fileName, FREE_IMAGE_FORMAT type)
    : FFileName(fileName), FFormat(type) {
  if (FFormat != FIF_UNKNOWN && !FreeImage_FIFSupportsReading(FFormat)) FFormat = FIF_UNKNOWN;
}

bool TPageFile::OpenTiff() {
  if (!FTiffTried) {
    FTiffTried = true;
    FTiffHeaders.Open(FFileName, FIF_TIFF, true, false, FIF_LOAD_NOPIXELS);
  }
  return FTiffHeaders.IsOpen();
}

int TPageFile::PageCount() {
  if (FFormat == FIF_UNKNOWN) return 0;
  if (FFormat != FIF_TIFF) return 1;
  return OpenTiff() ? FTiffHeaders.PageCount() : 0;
}

TDecodedPage TPageFile::Decode(int index, bool headerOnly, int reducedSide) {
  TDecodedPage page;
  page.Format = FFormat;
  if (FFormat == FIF_UNKNOWN) return page;
  try {
    if (FFormat == FIF_TIFF) {
      if (!OpenTiff()) return page;
      {
        const TFreeImageMultiPage::TLockedPage header = FTiffHeaders.LockPage(index);
        if (!header || !Admit(page, HeaderOf(header.Get()))) return page;
      }
      if (!headerOnly) {
        if (!FTiffPixels) {
          FTiffPixels = std::make_shared<TFreeImageMultiPage>();
          FTiffPixels->Open(FFileName, FIF_TIFF, true, false);
        }
        page.FMulti = FTiffPixels;
        page.FLocked.emplace(FTiffPixels->LockPage(index));
        FIBITMAP* dib = page.FLocked->Get();
        if (!dib || !FreeImage_HasPixels(dib)) return NotDecoded(FFormat);
        if (!IsStandard(dib)) {
          page.FOwned = EightBitsPerChannel(dib);
          page.FLocked.reset();
          page.FMulti.reset();
          if (!page.FOwned) return NotDecoded(FFormat);
        }
        FlattenOntoWhite(page);
      }
      page.Status = TPageStatus::Decoded;
      return page;
    }

    // Every other type is one page: its header first, where the type can be read without pixels.
    if (FreeImage_FIFSupportsNoPixels(FFormat)) {
      const TFreeImageBitmap header = LoadFreeImage(FFileName, FFormat, FIF_LOAD_NOPIXELS);
      if (!header) return FFormat == FIF_BMP ? DecodeWithQt(headerOnly) : NotDecoded(FFormat);
      if (!Admit(page, HeaderOf(header.get()))) return page;
      if (headerOnly) {
        page.Status = TPageStatus::Decoded;
        return page;
      }
    }
    const int flags = FFormat == FIF_JPEG && reducedSide > 0 ? (reducedSide << 16) : 0;
    TFreeImageBitmap dib = LoadFreeImage(FFileName, FFormat, flags);
    if (!dib || !FreeImage_HasPixels(dib.get()))
      return FFormat == FIF_BMP ? DecodeWithQt(headerOnly) : NotDecoded(FFormat);
    if (FFormat == FIF_BMP && BmpCutShort(FFileName)) return NotDecoded(FFormat);
    const THeader decoded = HeaderOf(dib.get());
    if (!FreeImage_FIFSupportsNoPixels(FFormat)) {
      if (!Admit(page, decoded)) return page;
    } else if (decoded.Width > page.Width || decoded.Height > page.Height) {
      return NotDecoded(FFormat);  // not the picture its header announced
    }
    if (headerOnly) {
      page.Status = TPageStatus::Decoded;  // a type whose size is known only from its pixels
      return page;
    }
    page.FOwned = IsStandard(dib.get()) ? std::move(dib) : EightBitsPerChannel(dib.get());
    if (!page.FOwned) return NotDecoded(FFormat);
    if (FFormat != FIF_BMP) FlattenOntoWhite(page);
    page.Status = TPageStatus::Decoded;
    return page;
  } catch (const std::bad_alloc&) {
    // Out of memory while decoding a page within the limit: the page cannot be read.
    return NotDecoded(FFormat);
  }
}

void TPageFile::FlattenOntoWhite(TDecodedPage& page) {
  FIBITMAP* dib = page.Bitmap();
  if (!dib) return;
  TFreeImageBitmap flat;
  if (FreeImage_GetBPP(dib) == 32) {
    flat = OnWhite24(dib);
  } else if (HasTransparentPalette(dib)) {
    if (page.FOwned) {
      PaletteOnWhite(dib);
      return;
    }
    flat.reset(FreeImage_Clone(dib));  // a page locked in its TIFF is not changed
    if (!flat) throw std::bad_alloc();
    PaletteOnWhite(flat.get());
  }
  if (!flat) return;
  page.FOwned = std::move(flat);
  page.FLocked.reset();
  page.FMulti.reset();
}

TDecodedPage TPageFile::DecodeWithQt(bool headerOnly) const {
  TDecodedPage page;
  page.Format = FFormat;
  QImageReader reader(FFileName, "bmp");
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (!size.isValid()) return page;
  if (!Admit(page, {size.width(), size.height(), FIT_BITMAP, 0})) return page;
  if (!headerOnly) {
    // Qt's own allocation limit was raised at start (InitPageDecoding); the size limit above has
    // already been checked.
    QImage image = reader.read();
    if (image.isNull()) return NotDecoded(FFormat);
    page.FOwned = QImageToFreeImage(image);
    if (!page.FOwned) return NotDecoded(FFormat);
    FlattenOntoWhite(page);  // Qt gives an alpha channel only where the BMP has an alpha mask
  }
  page.Status = TPageStatus::Decoded;
  return page;
}

void InitPageDecoding() {
  ScreenPixelsPerInch();
  constexpr int kMegabytesPerPage = int(MaxPagePixels * 4 / (1024 * 1024)) + 1;
  const int limit = QImageReader::allocationLimit();
  if (limit != 0 && limit < kMegabytesPerPage) QImageReader::setAllocationLimit(kMegabytesPerPage);
}

TDecodedPage DecodePageFile(const QString& fileName, int index, bool typeByNameToo) {
  TPageFile file(fileName, typeByNameToo);
  return file.Decode(index);
}
