#include "uPageFile.h"

#include <QImageReader>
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

bool IsStandard(FIBITMAP* dib) {
  return FreeImage_GetImageType(dib) == FIT_BITMAP;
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
    page.Status = TPageStatus::Decoded;
    return page;
  } catch (const std::bad_alloc&) {
    // Out of memory while decoding a page within the limit: the page cannot be read.
    return NotDecoded(FFormat);
  }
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

TDecodedPage ReadPageHeader(const QString& fileName, int index, bool typeByNameToo) {
  TPageFile file(fileName, typeByNameToo);
  return file.Decode(index, true);
}
