// PDFium's C entry points, as the import binds them, over Qt PDF. The names and C signatures are
// those of PDFium's public API; documents, pages and bitmaps are our own small structures.
//
// Rendering: Qt renders a whole page at the requested size onto a transparent, non-premultiplied
// ARGB32 image; that image is composited over the caller's bitmap, so a bitmap filled white gives
// the page on white, as PDFium draws it. Form filling and document actions have no counterpart in
// Qt PDF: those entry points accept their arguments and do nothing (no JavaScript ever runs).
//
// Qt PDF needs a QGuiApplication; the library is used only inside a program that has one.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <QSizeF>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

#define FPDF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_BYTESTRING = const char*;

// Error codes of FPDF_GetLastError.
enum : unsigned long {
  kErrSuccess = 0,
  kErrUnknown = 1,
  kErrFile = 2,
  kErrFormat = 3,
  kErrPassword = 4,
  kErrSecurity = 5,
  kErrPage = 6,
};

// Bitmap formats of FPDFBitmap_CreateEx.
enum : int { kBitmapGray = 1, kBitmapBGR = 2, kBitmapBGRx = 3, kBitmapBGRA = 4 };

unsigned long LastError = kErrSuccess;

// The document is declared last so that it goes first, before the bytes it reads.
struct TDocument {
  QByteArray Data;
  QBuffer Buffer;
  QPdfDocument Doc;
};

struct TPage {
  TDocument* Owner;
  int Index;
  QSizeF Size;  // points
};

struct TBitmap {
  int Width = 0;
  int Height = 0;
  int Format = kBitmapBGRA;
  int Stride = 0;
  uint8_t* Buffer = nullptr;
  size_t MappedSize = 0;  // the buffer is our own mapping of this size; 0 for a caller's buffer
};

// Bitmap memory. Pages are rendered one after the other at the same size, and on some machines
// writing freshly mapped memory costs more than the rendering itself; so the buffer of the last
// bitmap destroyed is kept as a spare for the next one of the same size while documents are open.
struct TSpare {
  uint8_t* Data = nullptr;
  size_t Size = 0;
} Spare;
int OpenDocuments = 0;

void Unmap(uint8_t* data, size_t size) {
  if (data) munmap(data, size);
}

void DropSpare() {
  Unmap(Spare.Data, Spare.Size);
  Spare = TSpare{};
}

// Zeroed memory for a bitmap, or null.
uint8_t* TakePixels(size_t size) {
  if (Spare.Data && Spare.Size == size) {
    uint8_t* p = Spare.Data;
    Spare = TSpare{};
    std::memset(p, 0, size);
    return p;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void GivePixels(uint8_t* data, size_t size) {
  if (OpenDocuments == 0) {
    Unmap(data, size);
    return;
  }
  DropSpare();
  Spare = TSpare{data, size};
}

// A form-fill handle: nothing is kept, it only has to be distinct and non-null.
struct TFormHandle {
  TDocument* Owner;
};

int BytesPerPixel(int format) {
  switch (format) {
    case kBitmapGray:
      return 1;
    case kBitmapBGR:
      return 3;
    case kBitmapBGRx:
    case kBitmapBGRA:
      return 4;
    default:
      return 0;
  }
}

unsigned long MapQtError(QPdfDocument::Error e) {
  switch (e) {
    case QPdfDocument::Error::None:
      return kErrSuccess;
    case QPdfDocument::Error::FileNotFound:
      return kErrFile;
    case QPdfDocument::Error::InvalidFileFormat:
      return kErrFormat;
    case QPdfDocument::Error::IncorrectPassword:
      return kErrPassword;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return kErrSecurity;
    default:
      return kErrUnknown;
  }
}

// Takes over a document whose load has been started; null (with the error recorded) unless it
// is ready.
TDocument* Finish(TDocument* d, QPdfDocument::Error loadError) {
  if (loadError == QPdfDocument::Error::None && d->Doc.status() == QPdfDocument::Status::Ready) {
    LastError = kErrSuccess;
    ++OpenDocuments;
    return d;
  }
  unsigned long code =
      MapQtError(loadError != QPdfDocument::Error::None ? loadError : d->Doc.error());
  if (code == kErrSuccess) code = kErrFormat;
  LastError = code;
  delete d;
  return nullptr;
}

TDocument* LoadFromMemory(const void* data, qsizetype size, FPDF_BYTESTRING password) {
  if (!data || size <= 0) {
    LastError = kErrFormat;
    return nullptr;
  }
  auto* d = new (std::nothrow) TDocument;
  if (!d) {
    LastError = kErrUnknown;
    return nullptr;
  }
  if (password && *password) d->Doc.setPassword(QString::fromUtf8(password));
  // The caller keeps the bytes alive until the document is closed, as PDFium requires.
  d->Data = QByteArray::fromRawData(static_cast<const char*>(data), size);
  d->Buffer.setBuffer(&d->Data);
  d->Buffer.open(QIODevice::ReadOnly);
  d->Doc.load(&d->Buffer);
  return Finish(d, QPdfDocument::Error::None);
}

// Puts one colour into every pixel of a rectangle already clipped to the bitmap.
void FillPixels(TBitmap* b, int left, int top, int right, int bottom, FPDF_DWORD color) {
  const uint8_t a = (color >> 24) & 0xFF, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF,
                bl = color & 0xFF;
  const int bpp = BytesPerPixel(b->Format);
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = b->Buffer + static_cast<size_t>(y) * b->Stride + static_cast<size_t>(left) * bpp;
    if (b->Format == kBitmapBGRA && (reinterpret_cast<uintptr_t>(p) & 3) == 0) {
      const uint32_t px = uint32_t(bl) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
      uint32_t* row = reinterpret_cast<uint32_t*>(p);
      std::fill(row, row + (right - left), px);
    } else {
      for (int x = left; x < right; ++x, p += bpp) {
        if (bpp == 1) {
          p[0] = static_cast<uint8_t>((r * 299 + g * 587 + bl * 114) / 1000);
        } else {
          p[0] = bl;
          p[1] = g;
          p[2] = r;
          if (bpp == 4) p[3] = 0xFF;
        }
      }
    }
  }
}

// One channel of "source over destination" for an opaque destination.
inline uint8_t Over(int s, int d, int a) {
  return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255);
}

// Composites a non-premultiplied ARGB32 image at (x0, y0) over the bitmap.
void Composite(TBitmap* b, const QImage& src, int x0, int y0) {
  const int bpp = BytesPerPixel(b->Format);
  const int xs = std::max(0, x0), ys = std::max(0, y0);
  const int xe = std::min(b->Width, x0 + src.width()), ye = std::min(b->Height, y0 + src.height());
  for (int y = ys; y < ye; ++y) {
    const uint8_t* s = src.constScanLine(y - y0) + static_cast<size_t>(xs - x0) * 4;
    uint8_t* d = b->Buffer + static_cast<size_t>(y) * b->Stride + static_cast<size_t>(xs) * bpp;
    for (int x = xs; x < xe; ++x, s += 4, d += bpp) {
      const int a = s[3];
      if (a == 0) continue;
      if (a == 255 && bpp == 4) {  // most of a page: the pixel as it is, opaque
        std::memcpy(d, s, 4);
        continue;
      }
      if (bpp == 1) {
        const int lum = (s[2] * 299 + s[1] * 587 + s[0] * 114) / 1000;
        d[0] = a == 255 ? static_cast<uint8_t>(lum) : Over(lum, d[0], a);
        continue;
      }
      const bool hasAlpha = b->Format == kBitmapBGRA;
      const int da = hasAlpha ? d[3] : 255;
      if (a == 255 || da == 0) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        if (bpp == 4) d[3] = hasAlpha ? static_cast<uint8_t>(a) : 0xFF;
      } else if (da == 255) {
        for (int c = 0; c < 3; ++c) d[c] = Over(s[c], d[c], a);
      } else {
        // Both partly transparent: the general form of "over" for straight alpha.
        const int outA = a + da * (255 - a) / 255;
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<uint8_t>((s[c] * a + d[c] * da * (255 - a) / 255) / outA);
        d[3] = static_cast<uint8_t>(outA);
      }
    }
  }
}

}  // namespace

// --- Library ------------------------------------------------------------------------------------

FPDF_EXPORT void FPDF_InitLibrary() {
  LastError = kErrSuccess;
}
FPDF_EXPORT void FPDF_DestroyLibrary() {
  LastError = kErrSuccess;
}
FPDF_EXPORT FPDF_BOOL FSDK_SetUnSpObjProcessHandler(void* /*unsupportInfo*/) {
  return 1;
}
FPDF_EXPORT unsigned long FPDF_GetLastError() {
  return LastError;
}

// --- Documents ----------------------------------------------------------------------------------

FPDF_EXPORT void* FPDF_LoadMemDocument64(const void* data, size_t size, FPDF_BYTESTRING password) {
  if (size > static_cast<size_t>(std::numeric_limits<qsizetype>::max())) {
    LastError = kErrFile;
    return nullptr;
  }
  return LoadFromMemory(data, static_cast<qsizetype>(size), password);
}

FPDF_EXPORT void* FPDF_LoadMemDocument(const void* data, int size, FPDF_BYTESTRING password) {
  return LoadFromMemory(data, size, password);
}

FPDF_EXPORT void* FPDF_LoadDocument(const char* path, FPDF_BYTESTRING password) {
  auto* d = new (std::nothrow) TDocument;
  if (!d) {
    LastError = kErrUnknown;
    return nullptr;
  }
  if (password && *password) d->Doc.setPassword(QString::fromUtf8(password));
  const QPdfDocument::Error e = d->Doc.load(QString::fromUtf8(path ? path : ""));
  return Finish(d, e);
}

FPDF_EXPORT void FPDF_CloseDocument(void* document) {
  if (!document) return;
  delete static_cast<TDocument*>(document);
  // The spare page buffer is kept only while a document is open: the last one to close frees it.
  if (OpenDocuments > 0 && --OpenDocuments == 0) DropSpare();
}

FPDF_EXPORT int FPDF_GetPageCount(void* document) {
  return document ? static_cast<TDocument*>(document)->Doc.pageCount() : 0;
}

FPDF_EXPORT FPDF_BOOL FPDF_GetPageSizeByIndex(void* document, int index, double* width,
                                              double* height) {
  auto* d = static_cast<TDocument*>(document);
  if (!d || !width || !height || index < 0 || index >= d->Doc.pageCount()) return 0;
  const QSizeF s = d->Doc.pagePointSize(index);
  *width = s.width();
  *height = s.height();
  return 1;
}

// --- Pages --------------------------------------------------------------------------------------

FPDF_EXPORT void* FPDF_LoadPage(void* document, int index) {
  auto* d = static_cast<TDocument*>(document);
  if (!d || index < 0 || index >= d->Doc.pageCount()) {
    LastError = kErrPage;
    return nullptr;
  }
  auto* p = new (std::nothrow) TPage{d, index, d->Doc.pagePointSize(index)};
  if (!p) LastError = kErrPage;
  return p;
}

FPDF_EXPORT void FPDF_ClosePage(void* page) {
  delete static_cast<TPage*>(page);
}

FPDF_EXPORT float FPDF_GetPageWidthF(void* page) {
  return page ? static_cast<float>(static_cast<TPage*>(page)->Size.width()) : 0.0f;
}
FPDF_EXPORT float FPDF_GetPageHeightF(void* page) {
  return page ? static_cast<float>(static_cast<TPage*>(page)->Size.height()) : 0.0f;
}
FPDF_EXPORT double FPDF_GetPageWidth(void* page) {
  return page ? static_cast<TPage*>(page)->Size.width() : 0.0;
}
FPDF_EXPORT double FPDF_GetPageHeight(void* page) {
  return page ? static_cast<TPage*>(page)->Size.height() : 0.0;
}

// --- Bitmaps ------------------------------------------------------------------------------------

FPDF_EXPORT void* FPDFBitmap_CreateEx(int width, int height, int format, void* firstScan,
                                      int stride) {
  const int bpp = BytesPerPixel(format);
  if (width <= 0 || height <= 0 || bpp == 0) return nullptr;
  // PDFium's own limit: a row and the whole buffer must fit in 31 bits.
  const int64_t minStride = (int64_t(width) * bpp + 3) / 4 * 4;
  if (minStride > std::numeric_limits<int>::max()) return nullptr;
  const int64_t useStride = firstScan ? stride : minStride;
  if (useStride < int64_t(width) * bpp) return nullptr;
  if (useStride * height > std::numeric_limits<int>::max()) return nullptr;
  auto* b = new (std::nothrow) TBitmap;
  if (!b) return nullptr;
  b->Width = width;
  b->Height = height;
  b->Format = format;
  b->Stride = static_cast<int>(useStride);
  if (firstScan) {
    b->Buffer = static_cast<uint8_t*>(firstScan);
  } else {
    b->MappedSize = static_cast<size_t>(useStride * height);
    b->Buffer = TakePixels(b->MappedSize);
    if (!b->Buffer) {
      delete b;
      return nullptr;
    }
  }
  return b;
}

FPDF_EXPORT void* FPDFBitmap_Create(int width, int height, int alpha) {
  return FPDFBitmap_CreateEx(width, height, alpha ? kBitmapBGRA : kBitmapBGRx, nullptr, 0);
}

FPDF_EXPORT void FPDFBitmap_Destroy(void* bitmap) {
  auto* b = static_cast<TBitmap*>(bitmap);
  if (!b) return;
  if (b->MappedSize) GivePixels(b->Buffer, b->MappedSize);
  delete b;
}

FPDF_EXPORT FPDF_BOOL FPDFBitmap_FillRect(void* bitmap, int left, int top, int width, int height,
                                          FPDF_DWORD color) {
  auto* b = static_cast<TBitmap*>(bitmap);
  if (!b) return 0;
  const int64_t l = std::max<int64_t>(0, left), t = std::max<int64_t>(0, top);
  const int64_t r = std::min<int64_t>(b->Width, int64_t(left) + width);
  const int64_t bo = std::min<int64_t>(b->Height, int64_t(top) + height);
  if (l < r && t < bo)
    FillPixels(b, static_cast<int>(l), static_cast<int>(t), static_cast<int>(r),
               static_cast<int>(bo), color);
  return 1;
}

FPDF_EXPORT void* FPDFBitmap_GetBuffer(void* bitmap) {
  return bitmap ? static_cast<TBitmap*>(bitmap)->Buffer : nullptr;
}
FPDF_EXPORT int FPDFBitmap_GetWidth(void* bitmap) {
  return bitmap ? static_cast<TBitmap*>(bitmap)->Width : 0;
}
FPDF_EXPORT int FPDFBitmap_GetHeight(void* bitmap) {
  return bitmap ? static_cast<TBitmap*>(bitmap)->Height : 0;
}
FPDF_EXPORT int FPDFBitmap_GetStride(void* bitmap) {
  return bitmap ? static_cast<TBitmap*>(bitmap)->Stride : 0;
}
FPDF_EXPORT int FPDFBitmap_GetFormat(void* bitmap) {
  return bitmap ? static_cast<TBitmap*>(bitmap)->Format : 0;
}

// --- Rendering ----------------------------------------------------------------------------------

// Draws the whole page, scaled to sizeX × sizeY and turned by rotate quarter turns clockwise,
// with its top left corner at (startX, startY) of the bitmap. Annotations and form fields are not
// drawn whatever the flags say.
FPDF_EXPORT void FPDF_RenderPageBitmap(void* bitmap, void* page, int startX, int startY, int sizeX,
                                       int sizeY, int rotate, int /*flags*/) {
  auto* b = static_cast<TBitmap*>(bitmap);
  auto* p = static_cast<TPage*>(page);
  if (!b || !p || sizeX <= 0 || sizeY <= 0) return;
  QPdfDocumentRenderOptions options;
  static const QPdfDocumentRenderOptions::Rotation turns[] = {
      QPdfDocumentRenderOptions::Rotation::None, QPdfDocumentRenderOptions::Rotation::Clockwise90,
      QPdfDocumentRenderOptions::Rotation::Clockwise180,
      QPdfDocumentRenderOptions::Rotation::Clockwise270};
  options.setRotation(turns[((rotate % 4) + 4) % 4]);
  try {
    QImage image = p->Owner->Doc.render(p->Index, QSize(sizeX, sizeY), options);
    if (image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32)
      image = image.convertToFormat(QImage::Format_ARGB32);
    Composite(b, image, startX, startY);
  } catch (const std::bad_alloc&) {
    // Nothing is drawn when the page image cannot be had.
  }
}

// --- Form filling and actions: accepted, nothing happens
// ------------------------------------------

FPDF_EXPORT void* FPDFDOC_InitFormFillEnvironment(void* document, void* /*formInfo*/) {
  if (!document) return nullptr;
  return new (std::nothrow) TFormHandle{static_cast<TDocument*>(document)};
}
FPDF_EXPORT void FPDFDOC_ExitFormFillEnvironment(void* handle) {
  delete static_cast<TFormHandle*>(handle);
}
FPDF_EXPORT void FORM_DoDocumentJSAction(void* /*handle*/) {}
FPDF_EXPORT void FORM_DoDocumentOpenAction(void* /*handle*/) {}
FPDF_EXPORT void FORM_DoDocumentAAction(void* /*handle*/, int /*actionType*/) {}
FPDF_EXPORT void FORM_DoPageAAction(void* /*page*/, void* /*handle*/, int /*actionType*/) {}
FPDF_EXPORT void FORM_OnAfterLoadPage(void* /*page*/, void* /*handle*/) {}
FPDF_EXPORT void FORM_OnBeforeClosePage(void* /*page*/, void* /*handle*/) {}
FPDF_EXPORT void FPDF_SetFormFieldHighlightColor(void* /*handle*/, int /*fieldType*/,
                                                 unsigned long /*color*/) {}
FPDF_EXPORT void FPDF_SetFormFieldHighlightAlpha(void* /*handle*/, unsigned char /*alpha*/) {}
FPDF_EXPORT void FPDF_FFLDraw(void* /*handle*/, void* /*bitmap*/, void* /*page*/, int /*startX*/,
                              int /*startY*/, int /*sizeX*/, int /*sizeY*/, int /*rotate*/,
                              int /*flags*/) {}
