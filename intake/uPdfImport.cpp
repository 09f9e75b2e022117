#include "uPdfImport.h"

#include <FreeImage.h>
#include <sys/mman.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>

#include "FreeImageQt.h"
#include "PdfiumCore.h"
#include "uDictionary.h"
#include "uPageFile.h"

namespace {

QString WithSlash(QString dir) {
  if (!dir.isEmpty() && !dir.endsWith('/')) dir += '/';
  return dir;
}

// The pixels of the 24-bit page images of one document. The pages are written one after the
// other, mostly at one size, and on some machines writing freshly mapped memory costs more than
// rendering the page: the buffer is kept for the next page and mapped again only for another size.
class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  ~TPixelBuffer() { Release(); }
  TPixelBuffer(const TPixelBuffer&) = delete;
  TPixelBuffer& operator=(const TPixelBuffer&) = delete;
  // A buffer of size bytes (its contents are those of the last page), or null.
  BYTE* Get(size_t size) {
    if (FData && FSize == size) return FData;
    Release();
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    FData = static_cast<BYTE*>(p);
    FSize = size;
    return FData;
  }

 private:
  void Release() {
    if (FData) munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
  }
  BYTE* FData = nullptr;
  size_t FSize = 0;
};

// A 24-bit FreeImage bitmap over the pixel buffer, with the blue, green and red bytes of every
// BGRA pixel of the PDFium bitmap (FreeImage keeps its rows bottom-up).
TFreeImageBitmap CopyToBgr24(const TPdfBitmap& bitmap, int w, int h, TPixelBuffer& pixels) {
  const int pitch = (w * 3 + 3) / 4 * 4;
  BYTE* bits = pixels.Get(static_cast<size_t>(pitch) * h);
  if (!bits) return nullptr;
  const unsigned char* src = bitmap.Buffer();
  const int stride = bitmap.Stride();
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = src + static_cast<size_t>(y) * stride;
    BYTE* d = bits + static_cast<size_t>(h - 1 - y) * pitch;
    for (int x = 0; x < w; ++x, s += 4, d += 3) {
      d[FI_RGBA_BLUE] = s[0];
      d[FI_RGBA_GREEN] = s[1];
      d[FI_RGBA_RED] = s[2];
    }
  }
  return TFreeImageBitmap(FreeImage_ConvertFromRawBitsEx(FALSE, bits, FIT_BITMAP, w, h, pitch, 24,
                                                         FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                         FI_RGBA_BLUE_MASK, FALSE));
}

// FreeImage's file access through a stdio stream with a large buffer: a page file is written in
// a few large writes instead of one small write per row.
unsigned DLL_CALLCONV WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(fread(buffer, size, count, static_cast<FILE*>(handle)));
}
int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin) {
  return fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV TellProc(fi_handle handle) {
  return ftell(static_cast<FILE*>(handle));
}

// Saves the page image in the format its file name says (BMP for the page files), flags 0.
// Answers false when the file could not be written.
bool SavePageFile(FIBITMAP* dib, const QString& pageFile) {
  const QByteArray name = QFile::encodeName(pageFile);
  FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(name.constData());
  if (fif == FIF_UNKNOWN) fif = FIF_BMP;
  std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(name.constData(), "wb"), &fclose);
  if (!file) return false;
  setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
  FreeImageIO io{ReadProc, WriteProc, SeekProc, TellProc};
  const bool saved = FreeImage_SaveToHandle(fif, dib, &io, file.get(), 0);
  return fclose(file.release()) == 0 && saved;
}

// The first variant number for which no page file of the document exists yet.
int FreeVariant(const QString& outputDir, const QString& pdfPath, int pageCount) {
  for (int variant = 0;; ++variant) {
    bool taken = false;
    for (int j = 0; j < pageCount && !taken; ++j)
      taken = QFileInfo::exists(PdfPageFileName(outputDir, pdfPath, j, variant));
    if (!taken) return variant;
  }
}

}  // namespace

QSize PdfPagePixelSize(float widthPt, float heightPt, int dpi) {
  const double scale = static_cast<double>(dpi) / 72.0;
  auto side = [scale](float points) {
    return static_cast<int>(std::trunc(scale * std::nearbyint(static_cast<double>(points))));
  };
  return {side(widthPt), side(heightPt)};
}

unsigned PdfPageDotsPerMetre(int dpi) {
  return static_cast<unsigned>(std::floor(static_cast<double>(dpi) / 2.540365 * 100.0 + 0.5));
}

bool IsPdfFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf('.');
  return dot >= 0 && name.mid(dot).toUpper() == ".PDF";
}

QString PdfPageFileName(const QString& outputDir, const QString& pdfPath, int index, int variant) {
  QString name = QFileInfo(pdfPath).completeBaseName() + QString("_PDF[%1]").arg(index);
  if (variant > 0) name += QString("_%1").arg(variant);
  return WithSlash(outputDir) + name + ".bmp";
}

QStringList RasterisePdf(const QString& pdfPath, const QString& outputDir, int dpi,
                         const QString& programDir, const TPdfPageHooks& hooks) {
  SetPdfiumLibraryFolder(PdfiumFolderOf(programDir));
  TPdfDocument document;
  document.LoadFromFile(pdfPath);

  const int count = document.PageCount();
  const int variant = FreeVariant(outputDir, pdfPath, count);
  const unsigned dotsPerMetre = PdfPageDotsPerMetre(dpi);
  QStringList pageFiles;
  // A page is written (and handed to PageWritten) on a worker thread while the next one is
  // rendered; the two use the two pixel buffers in turn, and one page is written at a time.
  // When no thread can be had, the page is written here.
  TPixelBuffer pixels[2];
  int slot = 0;
  struct {
    TFreeImageBitmap Page;  // owned here until its write is done
    QString File;
    int Index = -1;
    std::future<bool> Saved;
  } writing;
  auto write = [&hooks](FIBITMAP* page, const QString& pageFile) {
    if (!SavePageFile(page, pageFile)) {
      QFile::remove(pageFile);  // a part of a page must not pass for the page
      return false;
    }
    if (hooks.PageWritten) hooks.PageWritten(pageFile, page);
    return true;
  };
  auto waitForWriting = [&] {
    if (!writing.Saved.valid()) return;
    const bool saved = writing.Saved.get();
    writing.Page.reset();
    if (!saved && hooks.PageNotWritten) hooks.PageNotWritten(pdfPath, writing.Index, writing.File);
  };
  for (int j = 0; j < count; ++j) {
    int w = 0, h = 0;
    std::unique_ptr<TPdfBitmap> bitmap;
    {
      TPdfPage page(document, j);
      const float widthPt = page.Width();
      const float heightPt = page.Height();
      const QSize size = PdfPagePixelSize(widthPt, heightPt, dpi);
      w = size.width();
      h = size.height();
      if (!PageSizeAllowed(w, h)) {
        waitForWriting();  // the page before is told first
        if (hooks.PageTooLarge) hooks.PageTooLarge(pdfPath, j, w, h);
        continue;
      }
      bitmap = std::make_unique<TPdfBitmap>(w, h, TPdfBitmap::bfBGRA);
      if (!bitmap->Valid())
        throw EPdfException(UiText("msgPdfBitmapFailed")
                                .arg(j + 1)
                                .arg(QFileInfo(pdfPath).fileName())
                                .arg(w)
                                .arg(h));
      bitmap->FillRect(0, 0, w, h, 0xFFFFFFFF);
      page.Draw(*bitmap, 0, 0, w, h);
    }  // the page is closed before its image is written

    const QString pageFile = PdfPageFileName(outputDir, pdfPath, j, variant);
    TFreeImageBitmap dib = CopyToBgr24(*bitmap, w, h, pixels[slot]);
    bitmap.reset();
    if (!dib)
      throw EPdfException(
          UiText("msgPdfOutOfMemory").arg(j + 1).arg(QFileInfo(pdfPath).fileName()));
    FreeImage_SetDotsPerMeterX(dib.get(), dotsPerMetre);
    FreeImage_SetDotsPerMeterY(dib.get(), dotsPerMetre);
    waitForWriting();
    writing.Page = std::move(dib);
    writing.File = pageFile;
    writing.Index = j;
    try {
      writing.Saved = std::async(std::launch::async, write, writing.Page.get(), pageFile);
    } catch (const std::system_error&) {
      std::promise<bool> saved;
      saved.set_value(write(writing.Page.get(), pageFile));
      writing.Saved = saved.get_future();
    }
    slot = 1 - slot;
    pageFiles << pageFile;
  }
  waitForWriting();
  return pageFiles;
}

QStringList ExpandPdfFiles(const QStringList& files, const QString& outputDir, int dpi,
                           const QString& programDir, const TPdfPageHooks& hooks) {
  QStringList expanded;
  for (const QString& file : files) {
    if (IsPdfFile(file))
      expanded << RasterisePdf(file, outputDir, dpi, programDir, hooks);
    else
      expanded << file;
  }
  return expanded;
}
