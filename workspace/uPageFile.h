#pragma once
// The one decoder of page files: every part of the program that turns a page file into pixels
// (the import, the page views, the image operations, the page renderer) goes through it.
//
// A page is decoded in two steps. First only the header is read (FreeImage's FIF_LOAD_NOPIXELS)
// and a page above the size limit is refused before any pixel is allocated, so a file of a few
// bytes that claims a huge picture costs nothing. Then the pixels are decoded, and images of
// 16 bits per channel (or other non-standard types) become 8 bits per channel, so every decoded
// page is a standard FreeImage bitmap that converts to a QImage. A page with transparency is
// flattened onto white (the fourth byte of a 32-bit BMP of FreeImage's is no alpha channel and
// is left alone). A BMP that FreeImage refuses (version 4 and 5 headers) is read with Qt's BMP
// reader, under the same limit.

#include <FreeImage.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "FreeImageQt.h"

// The largest page the program opens: at most this many pixels and no side longer than the
// other constant (an A4 page at 1200 dpi has 139 million pixels).
constexpr int64_t MaxPagePixels = 150'000'000;
constexpr int64_t MaxPageSide = 65'000;
// True when a page of width x height pixels is within the limit (and not empty).
bool PageSizeAllowed(int64_t width, int64_t height);

enum class TPageStatus {
  Decoded,     // the page (or only its header, when asked) was read
  Unreadable,  // not an image the program reads, damaged, no such page, or out of memory
  TooLarge,    // the header claims a page above the size limit; nothing was decoded
};

// One decoded page. Width, Height and Dpi are those of the whole page from its header (Dpi by
// the resolution rule of ImageResolution), also when the bitmap was decoded at a reduced
// scale or not at all; for TooLarge, Width and Height give the size claimed.
class TDecodedPage {
 public:
  TPageStatus Status = TPageStatus::Unreadable;
  FREE_IMAGE_FORMAT Format = FIF_UNKNOWN;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Dpi = 0;

  bool Decoded() const { return Status == TPageStatus::Decoded; }
  // The pixels: a standard bitmap (FIT_BITMAP) of 8 bits per channel or fewer; null when only
  // the header was read or the page was not decoded. Owned by this object.
  FIBITMAP* Bitmap() const;
  // The pixels handed to the caller when this object owns them (null for a page that stays
  // locked in its TIFF, and when not decoded); Bitmap() is null afterwards.
  TFreeImageBitmap TakeOwnBitmap() { return std::move(FOwned); }

 private:
  friend class TPageFile;
  TFreeImageBitmap FOwned;
  std::shared_ptr<TFreeImageMultiPage> FMulti;  // keeps the TIFF open while its page is locked
  std::optional<TFreeImageMultiPage::TLockedPage> FLocked;
};

// A page file opened for decoding: a multipage TIFF stays open between its pages.
class TPageFile {
 public:
  // The type is taken from the content; with typeByNameToo, from the file name's extension when
  // the content does not tell.
  explicit TPageFile(const QString& fileName, bool typeByNameToo = false);
  // Of a type already read from the file's content (FileTypeByContent), which is not read again.
  TPageFile(const QString& fileName, FREE_IMAGE_FORMAT type);
  FREE_IMAGE_FORMAT Format() const { return FFormat; }
  // The pages of a TIFF; 1 for any other type; 0 when the file cannot be opened as its type.
  int PageCount();
  // Decodes page index (a TIFF's page, from 0; ignored for the other types). With headerOnly,
  // only the header is read and checked (a type that FreeImage cannot read without its pixels
  // is decoded, and its pixels dropped). reducedSide > 0 lets a JPEG be decoded at a reduced
  // scale whose sides are still at least that long (for a thumbnail); other types ignore it.
  TDecodedPage Decode(int index, bool headerOnly = false, int reducedSide = 0);

 private:
  TDecodedPage DecodeWithQt(bool headerOnly) const;
  // A decoded page with an alpha channel, or a palette with transparent entries, becomes what
  // it looks like on white paper (24 bits, or its palette blended), so that the colour hidden
  // under its transparent pixels is never shown nor written; the file is not changed.
  static void FlattenOntoWhite(TDecodedPage& page);
  bool OpenTiff();

  QString FFileName;
  FREE_IMAGE_FORMAT FFormat = FIF_UNKNOWN;
  TFreeImageMultiPage FTiffHeaders;  // opened with FIF_LOAD_NOPIXELS
  std::shared_ptr<TFreeImageMultiPage> FTiffPixels;
  bool FTiffTried = false;
};

// Once at program start, on the GUI thread, before any page is decoded: reads the screen's
// resolution for the decoders on worker threads (ScreenPixelsPerInch) and raises Qt's image
// allocation limit (256 MB by default), which its BMP reader would meet below the page size
// limit.
void InitPageDecoding();

// Decodes one page of a file (see TPageFile); the file is closed again afterwards.
TDecodedPage DecodePageFile(const QString& fileName, int index = 0, bool typeByNameToo = false);
