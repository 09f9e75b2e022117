#pragma once
// FreeImage bitmaps and multipage handles held by RAII owners, and the one converter between
// FreeImage bitmaps (bottom-up rows, BGR(A) byte order, palettes) and QImage (top-down rows).
//
// Pixel formats of the conversion:
//   FreeImage 1 bit            <-> QImage::Format_Mono with the palette as colour table
//   FreeImage 4 bit             -> QImage::Format_Indexed8 with the 16-entry palette
//   FreeImage 8 bit            <-> QImage::Format_Indexed8 with the palette as colour table
//   FreeImage 16 bit 565 / 555 <-> QImage::Format_RGB16 / Format_RGB555
//   FreeImage 24 bit           <-> QImage::Format_BGR888 (the same bytes in every row)
//   FreeImage 32 bit           <-> QImage::Format_ARGB32 (the same bytes in every row)
// Other QImage formats go to FreeImage as 24 bit (no alpha channel) or 32 bit (alpha channel);
// QImage::Format_Grayscale8 goes as 8 bit with a grey palette. The resolution (dots per metre)
// is carried over both ways.

#include <FreeImage.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

struct TFreeImageDeleter {
  void operator()(FIBITMAP* dib) const {
    if (dib) FreeImage_Unload(dib);
  }
};
// Owns one FreeImage bitmap.
using TFreeImageBitmap = std::unique_ptr<FIBITMAP, TFreeImageDeleter>;

// Owns one FreeImage multipage bitmap (a TIFF opened page by page) and closes it with flags 0.
class TFreeImageMultiPage {
 public:
  TFreeImageMultiPage() = default;
  ~TFreeImageMultiPage() { Close(); }
  TFreeImageMultiPage(const TFreeImageMultiPage&) = delete;
  TFreeImageMultiPage& operator=(const TFreeImageMultiPage&) = delete;

  // Opens an existing file, not created new, with the load flags for its pages; closes what was
  // open before. False on failure.
  bool Open(const QString& fileName, FREE_IMAGE_FORMAT fif, bool readOnly, bool keepCacheInMemory,
            int flags = 0);
  void Close();
  bool IsOpen() const { return FHandle != nullptr; }
  int PageCount() const;
  FIMULTIBITMAP* Handle() const { return FHandle; }

  // A locked page, given back unchanged when the holder goes.
  class TLockedPage {
   public:
    TLockedPage(FIMULTIBITMAP* handle, FIBITMAP* page) : FHandle(handle), FPage(page) {}
    ~TLockedPage() {
      if (FPage) FreeImage_UnlockPage(FHandle, FPage, FALSE);
    }
    TLockedPage(TLockedPage&& other) noexcept : FHandle(other.FHandle), FPage(other.FPage) {
      other.FPage = nullptr;
    }
    TLockedPage(const TLockedPage&) = delete;
    TLockedPage& operator=(const TLockedPage&) = delete;
    TLockedPage& operator=(TLockedPage&&) = delete;
    FIBITMAP* Get() const { return FPage; }
    explicit operator bool() const { return FPage != nullptr; }

   private:
    FIMULTIBITMAP* FHandle;
    FIBITMAP* FPage;
  };
  // Locks page index (from 0); the holder is empty when there is no such page.
  TLockedPage LockPage(int index) const;

 private:
  FIMULTIBITMAP* FHandle = nullptr;
};

// The file's type by its content (FreeImage_GetFileType with size 0); FIF_UNKNOWN when it is
// not an image FreeImage knows or cannot be read.
FREE_IMAGE_FORMAT FileTypeByContent(const QString& fileName);
// The type by content, else by the file name's extension; FIF_UNKNOWN when neither tells.
FREE_IMAGE_FORMAT FileTypeByContentOrName(const QString& fileName);
// Decodes the whole file (its first page for a multipage file) with the given type and flags;
// empty when the type is unknown, cannot be read, or decoding fails.
TFreeImageBitmap LoadFreeImage(const QString& fileName, FREE_IMAGE_FORMAT fif, int flags = 0);

// Converts a standard FreeImage bitmap (FIT_BITMAP of 1, 4, 8, 16, 24 or 32 bits) to a QImage;
// a null QImage for other image types (16 bits per channel, floating point, complex) or a null
// bitmap. The bitmap is not changed.
QImage FreeImageToQImage(FIBITMAP* dib);
// The same for a bitmap handed over: one of 1, 8, 16 (5-6-5 or 5-5-5), 24 or 32 bits has its
// rows turned top-down in place and becomes the QImage's pixels (freed with the last copy of
// the image), so that a page is not copied; other bitmaps are converted as above and freed.
QImage FreeImageToQImage(TFreeImageBitmap dib);
// Converts a QImage to a new FreeImage bitmap; empty for a null image.
TFreeImageBitmap QImageToFreeImage(const QImage& image);

// The bitmap has a palette and every entry of it is grey (equal red, green and blue).
bool HasGreyPalette(FIBITMAP* dib);

// The bitmap encoded in memory as an image file of type fif with the FreeImage save flags; empty
// for a null bitmap or when the library cannot encode it so.
QByteArray SaveToBytes(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, int flags);

// Makes libtiff quiet about the harmless things it reports for every TIFF page (warnings, and
// the "unknown tag" messages it reports through its error channel); other errors still reach
// standard error. Installed once; every code path that opens TIFF files calls it first.
void SilenceTiffWarnings();
